#pragma once

#include "VURIV/Controls/PopUpButton/ImageMenuButton.hpp"

#include "Platform/AppKit/Popover.hpp"

namespace VURIV {

class ViewPopUpViewController;

// An image menu button that toggles a popover beneath itself instead of popping up a menu, and is
// drawn in its on state while the popover is open. It owns the popover's content controller.
// A disabled button ignores clicks altogether. Main thread only.
class ViewPopUpButton : public ImageMenuButton {
public:
    explicit ViewPopUpButton(const platform::Rect& frame);
    explicit ViewPopUpButton(const platform::Coder& coder);
    ~ViewPopUpButton() override;

    std::string className() const override { return "VURIV.ViewPopUpButton"; }

    platform::RectEdge preferredEdge() const { return m_preferredEdge; }
    void setPreferredEdge(platform::RectEdge edge) { m_preferredEdge = edge; }
    // In the button's coordinates; absent: the 15 × 15 square near the right edge.
    const std::optional<platform::Rect>& positioningRect() const { return m_positioningRect; }
    void setPositioningRect(std::optional<platform::Rect> rect) { m_positioningRect = rect; }
    // Kept for the owner; cleared on every mouse-up.
    bool optionDown() const { return m_optionDown; }
    void setOptionDown(bool down) { m_optionDown = down; }
    // The controller's; false and lost without one.
    bool allowDetach() const;
    void setAllowDetach(bool allow);
    const std::shared_ptr<ViewPopUpViewController>& viewController() const { return m_viewController; }
    // Loads the controller's view, makes it transient and follows its popover with the state.
    void setViewController(std::shared_ptr<ViewPopUpViewController> controller);

    // The controller's answer; false without one.
    bool hasSelection() const override;

    // Refreshes the selection before a close; nothing here.
    virtual void updateSelection() { }
    virtual void togglePopover();
    virtual void showPopover();
    virtual void showPopover(
        const platform::Rect& rect, const std::shared_ptr<platform::View>& view, platform::RectEdge preferredEdge);
    virtual void closePopover();

    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;

private:
    void initialize();

    platform::RectEdge m_preferredEdge = platform::RectEdge::minY;
    std::optional<platform::Rect> m_positioningRect;
    bool m_optionDown = false;
    std::shared_ptr<ViewPopUpViewController> m_viewController;
    // The popover's handler holds this weakly: the controller may outlive the button.
    std::shared_ptr<ViewPopUpButton*> m_handle = std::make_shared<ViewPopUpButton*>(this);
};

} // namespace VURIV
