/*
 * Implements a pop-up button that toggles a popover of its content controller on mouse-down
 * instead of showing a menu. setViewController installs a handler that drives the button's on and
 * off state from the popover's show and close events. The handler holds the button only through
 * the weak m_handle, so a controller outliving the button does nothing with it, and the destructor
 * also detaches the handler. togglePopover picks showPopover or closePopover from the controller's
 * isShown, and both end with update().
 */
#include "VURIV/Controls/PopUpButton/ViewPopUpButton.hpp"

#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"

#include "Platform/AppKit/View.hpp"

namespace VURIV {

using namespace platform;

ViewPopUpButton::ViewPopUpButton(const Rect& frame)
    : ImageMenuButton(frame)
{
    initialize();
}

ViewPopUpButton::ViewPopUpButton(const Coder& coder)
    : ImageMenuButton(coder)
{
    initialize();
}

ViewPopUpButton::~ViewPopUpButton()
{
    // Detaches the handler so the controller stops calling into this button.
    if (m_viewController)
        m_viewController->setPopoverHandler(nullptr);
}

void ViewPopUpButton::initialize()
{
    // Mouse-down sending is on by default, so mouseDown sends the action before toggling the
    // popover.
    setSendsActionOnMouseDown(true);
}

bool ViewPopUpButton::allowDetach() const
{
    return m_viewController && m_viewController->allowDetach();
}

void ViewPopUpButton::setAllowDetach(bool allow)
{
    if (m_viewController)
        m_viewController->setAllowDetach(allow);
}

bool ViewPopUpButton::hasSelection() const
{
    return m_viewController && m_viewController->hasSelection();
}

void ViewPopUpButton::setViewController(std::shared_ptr<ViewPopUpViewController> controller)
{
    // Only a different controller loses its handler here; the same controller set again gets a new
    // handler just below.
    if (m_viewController && m_viewController != controller)
        m_viewController->setPopoverHandler(nullptr);
    m_viewController = std::move(controller);
    if (auto& content = m_viewController) {
        auto view = content->view();
        // Passing through the button's tree settles the view's appearance; only a shared button
        // can take subviews.
        if (!view->superview() && !weak_from_this().expired()) {
            addSubview(view);
            view->removeFromSuperview();
        }
        // Applied after the view has been fetched, so it holds over the behaviour the controller
        // sets in its own viewDidLoad.
        content->setBehavior(PopoverBehavior::transient);
        std::weak_ptr<ViewPopUpButton*> handle = m_handle;
        content->setPopoverHandler([handle](PopoverViewController::Event event) {
            // Once the button is destroyed, m_handle is released, the lock fails and the event is
            // ignored.
            auto self = handle.lock();
            if (!self)
                return;
            if (event == PopoverViewController::Event::popoverWillShow)
                (*self)->setState(ControlStateValue::on);
            else if (event == PopoverViewController::Event::popoverWillClose)
                (*self)->setState(ControlStateValue::off);
        });
    }
    update();
    updateStateDisclosurePosition();
}

void ViewPopUpButton::togglePopover()
{
    if (!isEnabled() || !m_viewController)
        return;
    if (m_viewController->isShown())
        closePopover();
    else
        showPopover();
}

void ViewPopUpButton::showPopover()
{
    // Default anchor: with a 100-point-wide frame this is (83, 4, 15, 15), ending 2 points inside
    // the right edge.
    auto rect = m_positioningRect.value_or(Rect(frame().width() - 17, 4, 15, 15));
    showPopover(rect, std::static_pointer_cast<View>(shared_from_this()), m_preferredEdge);
}

void ViewPopUpButton::showPopover(const Rect& rect, const std::shared_ptr<View>& view, RectEdge preferredEdge)
{
    if (!isEnabled() || !m_viewController)
        return;
    m_viewController->show(rect, view, preferredEdge);
    update();
}

void ViewPopUpButton::closePopover()
{
    // Subclasses refresh their selection while the popover is still open, before the controller
    // closes it.
    updateSelection();
    if (m_viewController)
        m_viewController->close();
    update();
}

void ViewPopUpButton::mouseDown(const Event&)
{
    // A disabled button neither acts nor opens its popover.
    if (!isEnabled())
        return;
    // The action goes out before the popover toggles, and only when there is both an action name
    // and a target.
    if (sendsActionOnMouseDown() && !action().empty())
        if (auto target = this->target())
            sendAction(action(), target);
    togglePopover();
}

void ViewPopUpButton::mouseUp(const Event& event)
{
    ImageMenuButton::mouseUp(event);
    // Reset after the base handling, so the flag lasts only one click.
    m_optionDown = false;
}

} // namespace VURIV
