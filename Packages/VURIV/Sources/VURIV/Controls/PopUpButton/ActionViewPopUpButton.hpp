#pragma once

#include "VURIV/Layers/VerticalDisclosureIndicatorLayer.hpp"

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/Popover.hpp"
#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace VURIV {

class GradientButton;
class ViewPopUpViewController;

// A split button: a borderless gradient button at the left runs the main action; the narrow part at
// the right, a chevron behind a thin divider, opens a popover of options and reports the press. One
// rounded background follows the action part's state. As the delegate of a menu its owner pops up
// for the options it shows the pressed look while the menu is open. Main thread only.
class ActionViewPopUpButton : public QRVKUI::LayerControl, public platform::MenuDelegate {
public:
    static constexpr const char* handleActionButtonSelector = "handleActionButton:";

    // What was pressed: the options part (with the mouse-down) or the action part.
    struct Event {
        enum class Kind { optionsSelected, action };
        Kind kind;
        const platform::Event* event = nullptr;
    };
    using EventHandler = std::function<void(const Event&)>;

    // A control with its action button in place.
    static std::shared_ptr<ActionViewPopUpButton> make(const platform::Rect& frame);
    explicit ActionViewPopUpButton(const platform::Rect& frame);
    explicit ActionViewPopUpButton(const platform::Coder& coder);
    ~ActionViewPopUpButton() override;

    std::string className() const override { return "VURIV.ActionViewPopUpButton"; }

    platform::RectEdge preferredEdge() const { return m_preferredEdge; }
    void setPreferredEdge(platform::RectEdge edge) { m_preferredEdge = edge; }
    const std::optional<platform::Rect>& positioningRect() const { return m_positioningRect; }
    void setPositioningRect(std::optional<platform::Rect> rect) { m_positioningRect = rect; }
    double leftPadding() const { return m_leftPadding; }
    void setLeftPadding(double padding) { m_leftPadding = padding; }
    double rightPadding() const { return m_rightPadding; }
    void setRightPadding(double padding) { m_rightPadding = padding; }
    const std::shared_ptr<GradientButton>& actionButton() const { return m_actionButton; }
    const std::shared_ptr<QRVKUI::ActionCALayer>& lineLayer();
    const std::shared_ptr<VerticalDisclosureIndicatorLayer>& stateDisclosureLayer() const { return m_chevron; }
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors);

    // Passing through to the action button.
    const MUVUtils::ButtonImageState& imageState() const;
    void setImageState(MUVUtils::ButtonImageState state);
    platform::ControlStateValue actionState() const;
    // Also the chevron's state and the background.
    void setActionState(platform::ControlStateValue state);
    platform::ButtonType buttonType() const;
    void setButtonType(platform::ButtonType type);
    std::string title() const;
    void setTitle(std::string title);

    // On while the options popover is shown; the chevron follows.
    platform::ControlStateValue indicatorState() const { return m_indicatorState; }
    void setIndicatorState(platform::ControlStateValue state);
    const std::shared_ptr<ViewPopUpViewController>& viewController() const { return m_viewController; }
    // Loads the controller's view; its popover closes only when told; the chevron follows it.
    void setViewController(std::shared_ptr<ViewPopUpViewController> controller);
    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }

    // The action button's width, the paddings, the chevron and 2.
    double minimumWidth() const;
    void relayout();
    void updateColors();
    void handleActionButton();

    void setFrameSize(const platform::Size& size) override;
    // One from an interface file takes its action button here, once it is shared.
    void awakeFromNib() override;
    void mouseDown(const platform::Event& event) override;
    // One Tab stop for both parts: Space runs the action part, Down (or Alt+Down) opens the options,
    // as the chevron shows.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool performKeyboardClick() override;
    void keyDown(const platform::Event& event) override;
    void menuWillOpen(platform::Menu& menu) override;
    void menuDidClose(platform::Menu& menu) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void initialize();
    void menuChanged(platform::ControlStateValue state);

    platform::RectEdge m_preferredEdge = platform::RectEdge::minY;
    std::optional<platform::Rect> m_positioningRect;
    double m_leftPadding = 4;
    double m_rightPadding = 6;
    std::shared_ptr<GradientButton> m_actionButton;
    std::shared_ptr<QRVKUI::ActionCALayer> m_lineLayer;
    std::shared_ptr<VerticalDisclosureIndicatorLayer> m_chevron;
    std::shared_ptr<QRVKUI::ComponentColor> m_colors;
    platform::ControlStateValue m_indicatorState = platform::ControlStateValue::off;
    std::shared_ptr<ViewPopUpViewController> m_viewController;
    EventHandler m_eventHandler;
    std::shared_ptr<ActionViewPopUpButton*> m_handle = std::make_shared<ActionViewPopUpButton*>(this);
};

} // namespace VURIV
