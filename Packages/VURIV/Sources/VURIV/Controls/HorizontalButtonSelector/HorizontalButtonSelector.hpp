#pragma once

#include "MUVUtils/Skin/ButtonImageState.hpp"
#include "Platform/Graphics/Color.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QRVKUI {
class FlippedView;
}

namespace VURIV {

class GradientButton;
class MUVScrollView;

// A single-choice selector: a horizontally scrolling row of toggle gradient buttons of one style.
// Buttons are numbered by position (their tags); a click selects the clicked button, turns the
// others off and sends the selector's own action (along the responder chain when it has no target).
// Style fields reach buttons added after they are set. Main thread only.
class HorizontalButtonSelector : public QRVKUI::LayerControl {
public:
    // Made and put together: the scroll view is its subview from the start.
    static std::shared_ptr<HorizontalButtonSelector> make(const platform::Rect& frame);

    // The scroll view joins once the selector is shared: at make, when it moves into a superview or
    // when its interface file awakes.
    explicit HorizontalButtonSelector(const platform::Rect& frame);
    explicit HorizontalButtonSelector(const platform::Coder& coder);
    ~HorizontalButtonSelector() override;

    std::string className() const override { return "VURIV.HorizontalButtonSelector"; }

    // In display order.
    const std::vector<std::shared_ptr<GradientButton>>& buttons() const { return m_buttons; }
    const std::shared_ptr<GradientButton>& selectedButton() const { return m_selectedButton; }
    // The selected button's tag and title; nothing without a selection.
    std::optional<int> selectedIndex() const;
    std::optional<std::string> selectedTitle() const;
    const std::shared_ptr<MUVScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<QRVKUI::FlippedView>& documentView() const { return m_flippedDocumentView; }

    double buttonCornerRadius() const { return m_buttonCornerRadius; }
    void setButtonCornerRadius(double radius) { m_buttonCornerRadius = radius; }
    platform::Size buttonImageSize() const { return m_buttonImageSize; }
    void setButtonImageSize(platform::Size size) { m_buttonImageSize = size; }
    const std::vector<platform::Color>& buttonBackgroundColors() const { return m_buttonBackgroundColors; }
    void setButtonBackgroundColors(std::vector<platform::Color> colors)
    {
        m_buttonBackgroundColors = std::move(colors);
    }
    // Becomes the background's unselected colour of each button added.
    const platform::Color& buttonStrokeColor() const { return m_buttonStrokeColor; }
    void setButtonStrokeColor(platform::Color color) { m_buttonStrokeColor = color; }
    platform::Size buttonSize() const { return m_buttonSize; }
    void setButtonSize(platform::Size size) { m_buttonSize = size; }

    // A toggle button of buttonSize with the title and image state, centred, insets of 6.
    virtual void addButton(const std::string& title, std::optional<MUVUtils::ButtonImageState> imageState);
    // Styles the button, wires it to the selector and appends it to the row.
    virtual void addButton(const std::shared_ptr<GradientButton>& button);
    // Clears the selection and takes every button out; the row keeps its width until the next relayout.
    virtual void removeAll();
    // Selects the button tagged `index`; an unknown index is logged and changes nothing.
    virtual void select(int index);
    // Sizes the row to the buttons and places them by position, 4 points apart.
    virtual void relayout();
    // Every button's action.
    void handleButton(const std::shared_ptr<platform::ActionSender>& sender);

    void awakeFromNib() override;
    void setFrameSize(const platform::Size& size) override;
    void viewWillMoveToSuperview(const std::shared_ptr<platform::View>& superview) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void initialize();
    void attach();

    std::shared_ptr<QRVKUI::FlippedView> m_flippedDocumentView;
    std::shared_ptr<MUVScrollView> m_scrollView;
    std::vector<std::shared_ptr<GradientButton>> m_buttons;
    std::shared_ptr<GradientButton> m_selectedButton;
    double m_buttonCornerRadius = 14;
    platform::Size m_buttonImageSize { 20, 20 };
    std::vector<platform::Color> m_buttonBackgroundColors;
    platform::Color m_buttonStrokeColor;
    platform::Size m_buttonSize { 150, 30 };
    bool m_attached = false;
};

} // namespace VURIV
