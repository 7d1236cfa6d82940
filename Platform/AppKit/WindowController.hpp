#pragma once

#include "Platform/AppKit/Responder.hpp"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class ViewController;
class Window;

// Manages one window, loaded on first use: `window()` runs `windowWillLoad`, `loadWindow` (an
// interface file named by `windowNibName`, when a loader is installed) and `windowDidLoad`. The
// controller follows its window in the responder chain. Main thread only.
class WindowController : public Responder {
public:
    // Loads a controller's interface file; answers whether it set the controller's window.
    using NibLoader = std::function<bool(WindowController&)>;

    WindowController();
    explicit WindowController(std::shared_ptr<Window> window);
    explicit WindowController(std::string windowNibName);
    ~WindowController() override;

    std::string className() const override { return "WindowController"; }

    // The window, loaded now when it was not yet (nullptr when nothing gives one).
    std::shared_ptr<Window> window();
    void setWindow(const std::shared_ptr<Window>& window);
    bool isWindowLoaded() const { return m_window != nullptr; }
    const std::string& windowNibName() const { return m_windowNibName; }

    // Makes the window; the default loads the interface file through the installed loader.
    virtual void loadWindow();
    virtual void windowWillLoad();
    virtual void windowDidLoad();

    // Shows the window and makes it key.
    virtual void showWindow();
    // Closes the window.
    virtual void close();

    virtual std::shared_ptr<ViewController> contentViewController();
    virtual void setContentViewController(const std::shared_ptr<ViewController>& controller);
    const std::string& windowFrameAutosaveName() const { return m_autosaveName; }
    void setWindowFrameAutosaveName(const std::string& name);

    static void setNibLoader(NibLoader loader);
    static const NibLoader& nibLoader();

private:
    void attach();

    std::shared_ptr<Window> m_window;
    std::string m_windowNibName;
    std::string m_autosaveName;
    bool m_loading = false;
    bool m_triedLoading = false;
};

} // namespace platform
