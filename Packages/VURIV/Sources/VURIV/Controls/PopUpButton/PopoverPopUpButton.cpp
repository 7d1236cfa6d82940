/*
 * A resettable selector button that opens a view controller's popover instead of a menu and takes
 * its selection from that controller. Wiring the reset button's target needs shared_from_this, so
 * make() does it after construction, and buttons built from an interface file do it in
 * awakeFromNib. update() turns the controller's selection into the button's on or off state and
 * into the visibility of the reset button. The popover handler captures only a weak handle to this
 * button, and clicks toggle the popover.
 */
#include "VURIV/Controls/PopUpButton/PopoverPopUpButton.hpp"

#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<PopoverPopUpButton> PopoverPopUpButton::make(const Rect& frame)
{
    auto button = std::make_shared<PopoverPopUpButton>(frame);
    button->wireResetButton();
    return button;
}

void PopoverPopUpButton::wireResetButton()
{
    attachResetButton();
    resetButton()->setTarget(shared_from_this());
}

void PopoverPopUpButton::awakeFromNib()
{
    ResettableSelectorButton::awakeFromNib();
    resetButton()->setTarget(shared_from_this());
}

PopoverPopUpButton::PopoverPopUpButton(const Rect& frame)
    : ResettableSelectorButton(frame)
{
    initialize();
}

PopoverPopUpButton::PopoverPopUpButton(const Coder& coder)
    : ResettableSelectorButton(coder)
{
    initialize();
}

PopoverPopUpButton::~PopoverPopUpButton()
{
    if (resetButton())
        resetButton()->setTarget(nullptr);
}

void PopoverPopUpButton::initialize()
{
    // The handler keeps only a weak copy of this handle, so once the member is gone together with
    // the button, lock fails and popover events are ignored.
    m_handle = std::make_shared<PopoverPopUpButton*>(this);
    setEnabled(true);
    // The reset button reaches the button by selector; the target is set once the button is shared.
    resetButton()->setAction(handleResetButtonSelector);
    setShowResetButton(false);
    // The chevron shows from the first repaint for a state.
    updateFromStateChange();
}

bool PopoverPopUpButton::allowDetach() const
{
    // Without a controller this answers false and the setter does nothing, so it is meaningful
    // only after setViewController.
    return m_viewController && m_viewController->allowDetach();
}

void PopoverPopUpButton::setAllowDetach(bool allow)
{
    if (m_viewController)
        m_viewController->setAllowDetach(allow);
}

bool PopoverPopUpButton::hasSelection() const
{
    return m_viewController && m_viewController->hasSelection();
}

void PopoverPopUpButton::setViewController(std::shared_ptr<ViewPopUpViewController> controller)
{
    // The old controller's handler is cleared so that it no longer drives this button's state.
    if (m_viewController && m_viewController != controller)
        m_viewController->setPopoverHandler(nullptr);
    m_viewController = std::move(controller);
    auto& content = m_viewController;
    if (!content)
        return;
    // The view is loaded before the popover is created from it.
    content->view();
    content->createPopover();
    content->setBehavior(PopoverBehavior::semitransient);
    content->setShowCloseButton(true);
    std::weak_ptr<PopoverPopUpButton*> handle = m_handle;
    content->setPopoverHandler([handle](PopoverViewController::Event event) {
        auto self = handle.lock();
        // Popover visibility drives the state only when m_alterStateOnPopoverVisibility is set.
        if (!self || !(*self)->m_alterStateOnPopoverVisibility)
            return;
        if (event == PopoverViewController::Event::popoverWillShow)
            (*self)->setState(ControlStateValue::on);
        else if (event == PopoverViewController::Event::popoverWillClose)
            (*self)->setState(ControlStateValue::off);
    });
}

void PopoverPopUpButton::toggle()
{
    if (!isEnabled() || !m_viewController)
        return;
    if (m_viewController->isShown())
        close();
    else
        show();
}

void PopoverPopUpButton::show()
{
    // The default anchor is a 15 × 15 square at y 4, starting 21 points in from the right edge;
    // for example, at width 100 it starts at x 79.
    auto rect = m_positioningRect.value_or(Rect(frame().width() - 21, 4, 15, 15));
    show(rect, std::static_pointer_cast<View>(shared_from_this()), m_preferredEdge);
}

void PopoverPopUpButton::show(const Rect& rect, const std::shared_ptr<View>& view, RectEdge preferredEdge)
{
    if (!m_viewController)
        return;
    m_viewController->show(rect, view, preferredEdge);
    update();
}

void PopoverPopUpButton::close()
{
    if (m_viewController)
        m_viewController->close();
}

void PopoverPopUpButton::selectNone()
{
    // Nothing is cleared here; the state and reset button are only re-derived from the
    // controller's selection.
    update();
}

void PopoverPopUpButton::update()
{
    setState(hasSelection() ? ControlStateValue::on : ControlStateValue::off);
    // The reset button appears only when it is allowed and something is selected.
    if (allowResetButton())
        setShowResetButton(hasSelection());
}

void PopoverPopUpButton::handleResetButton()
{
    selectNone();
    // The action is sent after the reset, so receivers see the cleared state.
    sendAction();
}

void PopoverPopUpButton::mouseDown(const Event&)
{
    // The action on mouse down goes out before the popover opens or closes.
    if (m_sendsActionOnMouseDown)
        sendAction();
    toggle();
}

void PopoverPopUpButton::setFrameSize(const Size& size)
{
    ResettableSelectorButton::setFrameSize(size);
    // A resize closes an open popover.
    close();
}

bool PopoverPopUpButton::respondsToAction(const std::string& selector) const
{
    return selector == handleResetButtonSelector || ResettableSelectorButton::respondsToAction(selector);
}

bool PopoverPopUpButton::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == handleResetButtonSelector) {
        handleResetButton();
        return true;
    }
    return ResettableSelectorButton::performAction(selector, sender);
}

} // namespace VURIV
