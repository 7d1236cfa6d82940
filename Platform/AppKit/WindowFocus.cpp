#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Detail/WindowSurfaceBridge.hpp"

namespace platform {

// MARK: Ordering

namespace {

    void tellSurfaceAppeared(View& view)
    {
        view.windowSurfaceDidAppear();
        for (auto& subview : std::vector(view.subviews()))
            tellSurfaceAppeared(*subview);
    }

} // namespace

void Window::ensureSurface()
{
    const bool made = m_bridge->surface() == nullptr;
    auto& surface = m_bridge->ensure();
    installDraggingDestination(*this);
    surface.setTitle(m_title);
    if (auto parent = sheetParent())
        surface.setTransientParent(parent->surface());
    else if (auto parent = parentWindow())
        surface.setTransientParent(parent->surface());
    updateSurfaceGeometry();
    // Views placed before the window was first shown host their native editors from now on.
    if (made) {
        if (m_toolbar && m_toolbar->view())
            tellSurfaceAppeared(*m_toolbar->view());
        if (m_contentView)
            tellSurfaceAppeared(*m_contentView);
    }
}

void Window::orderFront()
{
    ensureSurface();
    layoutIfNeeded();
    bool appearing = !m_visible;
    if (appearing) {
        m_visible = true;
        Application::shared()->windowDidOrderFront(selfWindow());
        if (auto controller = contentViewController())
            controller->notifyAppearance(true);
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
    if (auto controller = contentViewController())
        controller->notifyAppearance(false);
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
    if (auto* surface = m_bridge->surface()) {
        NativeFocusUpdate update(selfWindow());
        surface->activate();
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
    // Losing key status changes no first responder: it is kept while the window is not key, and its
    // editor takes the keyboard back here when the window is key again.
    if (key) {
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
    if (auto d = delegate(); d && !d->windowShouldClose(*this))
        return;
    close();
}

void Window::postNotification(const char* name)
{
    NotificationCenter::defaultCenter()->post(name, shared_from_this());
}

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
    if (target != self && (!target->acceptsFirstResponder() || !target->becomeFirstResponder())) {
        m_firstResponder = self;
        return false;
    }
    m_firstResponder = target;
    setViewsNeedDisplay(true);
    return true;
}

} // namespace platform
