#pragma once

#include "VURIV/Menus/ClosureMenuItem.hpp"

#include <memory>
#include <string>

namespace platform {
class Window;
}

namespace VURIV {

// A closure item standing for a window, which it does not keep alive; its owner calls
// updateState() to show whether the window is the key window. Main thread only.
class WindowMenuItem : public ClosureMenuItem {
public:
    static std::shared_ptr<WindowMenuItem> make(std::string title, std::string action,
        std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate);

    WindowMenuItem(std::string title, std::string action, std::string keyEquivalent);
    explicit WindowMenuItem(const platform::Coder& coder);
    WindowMenuItem(Designated, std::string title, std::string action,
        std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate);

    std::string className() const override { return "VURIV.WindowMenuItem"; }

    std::shared_ptr<platform::Window> window() const { return m_window.lock(); }
    void setWindow(const std::shared_ptr<platform::Window>& window) { m_window = window; }

    // On while the window is key, off otherwise; unchanged once the window is gone.
    virtual void updateState();

private:
    std::weak_ptr<platform::Window> m_window;
};

} // namespace VURIV
