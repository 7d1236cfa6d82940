#pragma once

#include "VURIV/Buttons/GradientButton/ResettableSelectorButton.hpp"

#include "Platform/AppKit/Popover.hpp"

namespace VURIV {

class ViewPopUpViewController;

// A resettable selector button whose click opens or closes a popover of a view pop-up controller.
// It shows whether the popover's content holds a selection: on state and the reset button in
// place of the chevron; the reset button clears the selection and sends the action. Main thread only.
class PopoverPopUpButton : public ResettableSelectorButton {
public:
    static constexpr const char* handleResetButtonSelector = "handleResetButton:";

    // A button with its reset button in place.
    static std::shared_ptr<PopoverPopUpButton> make(const platform::Rect& frame);
    explicit PopoverPopUpButton(const platform::Rect& frame);
    explicit PopoverPopUpButton(const platform::Coder& coder);
    ~PopoverPopUpButton() override;

    std::string className() const override { return "VURIV.PopoverPopUpButton"; }

    platform::RectEdge preferredEdge() const { return m_preferredEdge; }
    void setPreferredEdge(platform::RectEdge edge) { m_preferredEdge = edge; }
    // In the button's coordinates; absent: the 15 × 15 square near the right edge.
    const std::optional<platform::Rect>& positioningRect() const { return m_positioningRect; }
    void setPositioningRect(std::optional<platform::Rect> rect) { m_positioningRect = rect; }
    // The action on mouse-down, before the popover is toggled (the gradient button's own
    // sendActionOnMouseDown keeps governing mouse-up).
    bool sendsActionOnMouseDown() const { return m_sendsActionOnMouseDown; }
    void setSendsActionOnMouseDown(bool on) { m_sendsActionOnMouseDown = on; }
    // The state follows the popover: on while shown.
    bool alterStateOnPopoverVisibility() const { return m_alterStateOnPopoverVisibility; }
    void setAlterStateOnPopoverVisibility(bool on) { m_alterStateOnPopoverVisibility = on; }
    // The controller's; false and lost without one.
    bool allowDetach() const;
    void setAllowDetach(bool allow);
    const std::shared_ptr<ViewPopUpViewController>& viewController() const { return m_viewController; }
    // Loads the controller's view, makes its semi-transient popover with the close button.
    void setViewController(std::shared_ptr<ViewPopUpViewController> controller);

    // The controller's answer; false without one.
    virtual bool hasSelection() const;

    virtual void toggle();
    virtual void show();
    virtual void show(
        const platform::Rect& rect, const std::shared_ptr<platform::View>& view, platform::RectEdge preferredEdge);
    virtual void close();
    // Clears the selection (subclasses), then update().
    virtual void selectNone();
    // State and reset button follow hasSelection.
    virtual void update();
    // The reset button's action: selectNone, then the control's action.
    void handleResetButton();

    void mouseDown(const platform::Event& event) override;
    // Space opens what a click opens.
    bool performKeyboardClick() override { return performClickWithMouseEvents(); }
    void awakeFromNib() override;
    void setFrameSize(const platform::Size& size) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

protected:
    // Adds the reset button and makes this button its target, once the button is shared.
    void wireResetButton();

private:
    void initialize();

    platform::RectEdge m_preferredEdge = platform::RectEdge::minY;
    std::optional<platform::Rect> m_positioningRect;
    bool m_sendsActionOnMouseDown = false;
    bool m_alterStateOnPopoverVisibility = false;
    std::shared_ptr<ViewPopUpViewController> m_viewController;
    // The popover's handler holds this weakly: the controller may outlive the button.
    std::shared_ptr<PopoverPopUpButton*> m_handle;
};

} // namespace VURIV
