#include "Platform/AppKit/Window.hpp"

namespace platform {

// MARK: Child windows

void Window::addChildWindow(const std::shared_ptr<Window>& child, int)
{
    if (!child || child.get() == this)
        return;
    if (auto old = child->parentWindow())
        old->removeChildWindow(child);
    m_childWindows.push_back(child);
    child->m_parentWindow = selfWindow();
    if (m_visible)
        child->orderFront();
}

void Window::removeChildWindow(const std::shared_ptr<Window>& child)
{
    if (std::erase(m_childWindows, child)) {
        child->m_parentWindow.reset();
        // A popover that held the keyboard for this window gives its ring back.
        keyboardPlaceChanged();
    }
}

} // namespace platform
