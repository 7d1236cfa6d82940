#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Control.hpp"
#include "Platform/AppKit/View.hpp"

namespace platform {

// MARK: First responder

Window::NativeFocusUpdate::NativeFocusUpdate(const std::shared_ptr<Window>& window)
    : m_window(window)
{
    if (m_window)
        ++m_window->m_nativeFocusUpdates;
}

Window::NativeFocusUpdate::~NativeFocusUpdate()
{
    if (m_window)
        --m_window->m_nativeFocusUpdates;
}

void Window::nativeFocusChanged(View& view, bool focused, qt::FocusReason reason)
{
    // The echo of the window's own move.
    if (m_nativeFocusUpdates > 0 || view.window().get() != this)
        return;
    switch (reason) {
    case qt::FocusReason::activation:
    case qt::FocusReason::popup:
    case qt::FocusReason::menuBar:
        return;
    default:
        break;
    }
    auto target = std::static_pointer_cast<View>(view.shared_from_this());
    NativeFocusUpdate update(selfWindow());
    // The editor took the keyboard (a click on it): its view becomes first responder. It lost it to
    // another native widget of the window: its view gives the role up, if it still has it.
    if (focused && firstResponder() != target)
        makeFirstResponder(target);
    else if (!focused && firstResponder() == target)
        makeFirstResponder(nullptr);
}

bool Window::makeFirstResponder(const std::shared_ptr<Responder>& responder)
{
    auto self = selfWindow();
    auto current = firstResponder();
    std::shared_ptr<Responder> target = responder ? responder : std::static_pointer_cast<Responder>(self);
    if (current == target) {
        // Already first responder: its native editor takes the keyboard back should the toolkit
        // have moved it elsewhere, so that asking again is never a silent no-op.
        if (target != self)
            target->restoreKeyboardFocus();
        return true;
    }
    if (current && current != self && !current->resignFirstResponder())
        return false;
    auto* control = dynamic_cast<const Control*>(target.get());
    const bool refuses = control && control->refusesFirstResponder();
    if (target != self && (refuses || !target->acceptsKeyboardFocus() || !target->becomeFirstResponder())) {
        m_firstResponder = self;
        return false;
    }
    m_firstResponder = target;
    // A ring shows only where Tab brought the keyboard (Tab shows it again after this), unless the
    // view shows it however the keyboard came.
    if (auto view = std::dynamic_pointer_cast<View>(target); view && view->alwaysShowsFocusRing())
        showFocusRing(view);
    else
        hideFocusRing();
    setViewsNeedDisplay(true);
    return true;
}

} // namespace platform
