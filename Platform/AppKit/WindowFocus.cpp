#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Detail/WindowSurfaceBridge.hpp"

namespace platform {

// MARK: Ordering

void Window::ensureSurface()
{
    auto& surface = m_bridge->ensure();
    installDraggingDestination(*this);
    surface.setTitle(m_title);
    if (auto parent = sheetParent())
        surface.setTransientParent(parent->surface());
    else if (auto parent = parentWindow())
        surface.setTransientParent(parent->surface());
    updateSurfaceGeometry();
}

void Window::orderFront()
{
    ensureSurface();
    layoutIfNeeded();
    bool appearing = !m_visible;
    if (appearing) {
        m_visible = true;
        Application::shared()->windowDidOrderFront(selfWindow());
        if (m_contentViewController)
            m_contentViewController->notifyAppearance(true);
    }
    if (auto* surface = m_bridge->surface()) {
        surface->show();
        surface->raise();
    }
    for (auto& child : m_childWindows)
        if (child->isVisible())
            child->orderFront();
    setViewsNeedDisplay(true);
}

void Window::orderOut()
{
    if (auto* surface = m_bridge->surface())
        surface->hide();
    if (!m_visible)
        return;
    m_visible = false;
    exitAllTrackingAreas(nullptr);
    if (m_contentViewController)
        m_contentViewController->notifyAppearance(false);
    Application::shared()->windowDidOrderOut(selfWindow());
}

void Window::makeKeyAndOrderFront()
{
    orderFront();
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    if (!canBecomeKeyWindow())
        return;
    Application::shared()->setKeyWindow(selfWindow());
    if (auto* surface = m_bridge->surface())
        surface->activate();
}

void Window::makeMainWindow()
{
    if (!canBecomeMainWindow())
        return;
    Application::shared()->setMainWindow(selfWindow());
}

bool Window::isKeyWindow() const
{
    return Application::shared()->keyWindow().get() == this;
}

bool Window::isMainWindow() const
{
    return Application::shared()->mainWindow().get() == this;
}

bool Window::canBecomeKeyWindow() const
{
    return isSheet() || m_styleMask.contains(StyleMask::titled) || m_styleMask.contains(StyleMask::resizable);
}

bool Window::canBecomeMainWindow() const
{
    return !isSheet() && m_visible && canBecomeKeyWindow();
}

void Window::becomeKeyWindow()
{
    if (!firstResponder() || firstResponder().get() == this)
        if (auto initial = initialFirstResponder())
            makeFirstResponder(initial);
}

void Window::resignKeyWindow() { }
void Window::becomeMainWindow() { }
void Window::resignMainWindow() { }

void Window::setKeyStatus(bool key)
{
    if (key) {
        becomeKeyWindow();
        if (auto d = delegate())
            d->windowDidBecomeKey(*this);
        postNotification(WindowNotification::didBecomeKey);
    } else {
        resignKeyWindow();
        if (auto d = delegate())
            d->windowDidResignKey(*this);
        postNotification(WindowNotification::didResignKey);
    }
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
    auto self = selfWindow();
    if (auto d = delegate())
        d->windowWillClose(*this);
    postNotification(WindowNotification::willClose);
    // A sheet closed without endSheet ends as aborted, so its parent is not left blocked.
    if (auto parent = sheetParent())
        parent->endSheet(self, ModalResponse::abort);
    if (auto parent = parentWindow())
        parent->removeChildWindow(self);
    orderOut();
}

void Window::performClose()
{
    if (auto d = delegate(); d && !d->windowShouldClose(*this))
        return;
    close();
}

void Window::postNotification(const char* name)
{
    NotificationCenter::defaultCenter()->post(name, shared_from_this());
}

// MARK: First responder

bool Window::makeFirstResponder(const std::shared_ptr<Responder>& responder)
{
    auto self = selfWindow();
    auto current = firstResponder();
    std::shared_ptr<Responder> target = responder ? responder : std::static_pointer_cast<Responder>(self);
    if (current == target)
        return true;
    if (current && current != self && !current->resignFirstResponder())
        return false;
    if (target != self && (!target->acceptsFirstResponder() || !target->becomeFirstResponder())) {
        m_firstResponder = self;
        return false;
    }
    m_firstResponder = target;
    setViewsNeedDisplay(true);
    return true;
}

} // namespace platform
