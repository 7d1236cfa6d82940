/*
 * Items standing for a window, built through ClosureMenuItem's designated path in make(). The
 * window is held weakly, so updateState() reads it only while something else keeps it alive.
 */
#include "VURIV/Menus/WindowMenuItem.hpp"

#include "Platform/AppKit/Window.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<WindowMenuItem> WindowMenuItem::make(std::string title, std::string action,
    std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate)
{
    return makeDesignated<WindowMenuItem>(
        std::move(title), std::move(action), std::move(keyShortcut), preferShiftAlternate);
}

WindowMenuItem::WindowMenuItem(std::string title, std::string action, std::string keyEquivalent)
    : ClosureMenuItem(std::move(title), std::move(action), std::move(keyEquivalent))
{
}

WindowMenuItem::WindowMenuItem(const Coder& coder)
    : ClosureMenuItem(coder)
{
}

WindowMenuItem::WindowMenuItem(Designated designated, std::string title, std::string action,
    std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate)
    : ClosureMenuItem(designated, std::move(title), std::move(action), std::move(keyShortcut), preferShiftAlternate)
{
}

void WindowMenuItem::updateState()
{
    // When lock() fails because the window has been freed, the state keeps its last value.
    if (auto window = m_window.lock())
        setState(window->isKeyWindow() ? ControlStateValue::on : ControlStateValue::off);
}

} // namespace VURIV
