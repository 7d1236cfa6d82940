/*
 * Orders a window in and out, tracks its key and main status through the shared Application, and
 * closes it. orderFront and orderOut flip `m_visible` and notify the Application and content view
 * controller only when it actually changes, while always showing or hiding the native surface.
 * makeKeyWindow and makeMainWindow check eligibility and then hand the window to the Application.
 * setKeyStatus and setMainStatus run the become/resign hooks, then the delegate, then a
 * notification. close ends any sheet it belongs to, detaches it from its parent and orders it out;
 * performClose asks the delegate first.
 */
#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

namespace platform {

// MARK: Ordering

void Window::orderFront()
{
    // The surface must exist before it can be shown, and layout runs before the window first
    // appears.
    ensureSurface();
    layoutIfNeeded();
    // Read before the flag flips, so only the hidden-to-visible change notifies; calling
    // orderFront on a visible window only raises it again.
    bool appearing = !m_visible;
    if (appearing) {
        m_visible = true;
        Application::shared()->windowDidOrderFront(selfWindow());
        if (auto controller = contentViewController())
            controller->notifyAppearance(true);
    }
    // Without a surface, only the bookkeeping above happens.
    if (auto* shown = surface()) {
        shown->show();
        shown->raise();
    }
    // Raised after the parent so they end up above it; hidden children stay hidden.
    for (auto& child : m_childWindows)
        if (child->isVisible())
            child->orderFront();
    // The sheet it holds stays in front of it, as its children do.
    if (auto sheet = attachedSheet(); sheet && sheet->isVisible())
        sheet->orderFront();
    setViewsNeedDisplay(true);
}

void Window::orderOut()
{
    // The surface is hidden even when the window is already marked hidden, but the notifications
    // below run only on a real change.
    if (auto* shown = surface())
        shown->hide();
    if (!m_visible)
        return;
    m_visible = false;
    // Leaves no hover or tooltip state behind on a hidden window.
    exitAllTrackingAreas(nullptr);
    forgetToolTipView();
    if (auto controller = contentViewController())
        controller->notifyAppearance(false);
    Application::shared()->windowDidOrderOut(selfWindow());
    keyboardPlaceChanged();
}

void Window::makeKeyAndOrderFront()
{
    // orderFront comes first, so the surface exists for activate() in makeKeyWindow.
    orderFront();
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    // A window that is not eligible is left unchanged, for example a borderless, non-resizable
    // one.
    if (!canBecomeKeyWindow())
        return;
    Application::shared()->setKeyWindow(selfWindow());
    if (auto* shown = surface()) {
        NativeFocusUpdate update(selfWindow());
        shown->activate();
    }
}

void Window::makeMainWindow()
{
    if (!canBecomeMainWindow())
        return;
    Application::shared()->setMainWindow(selfWindow());
}

bool Window::isKeyWindow() const
{
    // Compares pointers, so this is true only when the Application's key window is this very
    // object.
    return Application::shared()->keyWindow().get() == this;
}

bool Window::isMainWindow() const
{
    return Application::shared()->mainWindow().get() == this;
}

bool Window::canBecomeKeyWindow() const
{
    // Sheets always qualify; any other window qualifies only if it has a title bar or can be
    // resized.
    return isSheet() || m_styleMask.contains(StyleMask::titled) || m_styleMask.contains(StyleMask::resizable);
}

bool Window::canBecomeMainWindow() const
{
    // A hidden window or a sheet never becomes main.
    return !isSheet() && m_visible && canBecomeKeyWindow();
}

void Window::becomeKeyWindow()
{
    // An existing first responder, other than the window itself, is kept.
    if (!firstResponder() || firstResponder().get() == this)
        if (auto initial = initialFirstResponder())
            makeFirstResponder(initial);
}

void Window::resignKeyWindow() { }
void Window::becomeMainWindow() { }
void Window::resignMainWindow() { }

void Window::setKeyStatus(bool key)
{
    // Losing key status changes no first responder: it is kept while the window is not key, and its
    // editor takes the keyboard back here when the window is key again.
    if (key) {
        // Runs first so that an initial first responder is in place before focus is restored to
        // it.
        becomeKeyWindow();
        if (auto responder = firstResponder(); responder && responder.get() != this)
            responder->restoreKeyboardFocus();
        if (auto d = delegate())
            d->windowDidBecomeKey(*this);
        postNotification(WindowNotification::didBecomeKey);
    } else {
        resignKeyWindow();
        if (auto d = delegate())
            d->windowDidResignKey(*this);
        postNotification(WindowNotification::didResignKey);
    }
    keyboardPlaceChanged();
    setViewsNeedDisplay(true);
}

void Window::setMainStatus(bool main)
{
    if (main) {
        becomeMainWindow();
        if (auto d = delegate())
            d->windowDidBecomeMain(*this);
        postNotification(WindowNotification::didBecomeMain);
    } else {
        resignMainWindow();
        if (auto d = delegate())
            d->windowDidResignMain(*this);
        postNotification(WindowNotification::didResignMain);
    }
}

void Window::close()
{
    // Holds a strong reference, so the window outlives delegate callbacks or endSheet dropping
    // other references during close.
    auto self = selfWindow();
    if (auto d = delegate())
        d->windowWillClose(*this);
    postNotification(WindowNotification::willClose);
    // A sheet closed without endSheet ends as aborted, so its parent is not left blocked (and one
    // still waiting is not shown later).
    if (auto holder = m_sheetHolder.lock())
        holder->endSheet(self, ModalResponse::abort);
    if (auto parent = parentWindow())
        parent->removeChildWindow(self);
    orderOut();
}

void Window::performClose()
{
    // With no delegate, the window always closes.
    if (auto d = delegate(); d && !d->windowShouldClose(*this))
        return;
    close();
}

void Window::postNotification(const char* name)
{
    // shared_from_this requires that the window is owned by a shared_ptr.
    NotificationCenter::defaultCenter()->post(name, shared_from_this());
}

} // namespace platform
