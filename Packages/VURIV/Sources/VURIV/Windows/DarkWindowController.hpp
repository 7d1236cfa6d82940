#pragma once

#include "QRVKUI/Windows/ModuleWindowController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Coder;
class Event;
}

namespace VURIV {

// The base of the library's window-based dialogs and windows: every window it loads takes the dark
// appearance; `darkModeGray` is the background the dialogs load their interface files with; a
// caller may show the window with a close handler that hears the answer once; and key-downs become
// answers by the modal style (1 OK, 0 cancel, -1002 not handled). Main thread only.
//
// Subclasses that load an interface file are made with `make<T>(...)` (QRVKUI::ModuleWindowController).
class DarkWindowController : public QRVKUI::ModuleWindowController {
public:
    using CloseHandler = std::function<void(platform::ModalResponse)>;

    // Loads the interface file from the bundle, else the main bundle, else the kit's own (through make<T>).
    DarkWindowController(std::string windowNibName, std::shared_ptr<platform::Bundle> bundle,
        std::optional<platform::Color> backgroundColor);
    // Around a window made in code, or none.
    explicit DarkWindowController(std::shared_ptr<platform::Window> window);
    // From an interface file: no window until one is set.
    explicit DarkWindowController(const platform::Coder& coder);

    std::string className() const override { return "VURIV.DarkWindowController"; }

    // Red 0.134, green 0.143, blue 0.139: the dialogs' background; one colour made once.
    static const platform::Color& darkModeGray();

    // The base step, then the dark appearance for the window.
    void windowDidLoad() override;

    // Shows the window through the base's show() and then arms the handler, replacing any armed one
    // (none disarms).
    virtual void show(CloseHandler closeHandler);
    using QRVKUI::ModuleWindowController::show;

    // Ends the sheet or closes the window with the code, then tells the armed handler the code once.
    void close(platform::ModalResponse returnCode) override;
    using QRVKUI::ModuleWindowController::close;

    // Return or keypad Enter answer OK (styles ok and okCancel); Escape, Command-W and Command-period
    // answer cancel (styles okCancel and cancel); both only with exactly those modifiers and only
    // while the window is modal (a visible sheet or modal panel). With `closeWindowOnEvent` the
    // answer also closes through close(returnCode). Everything else: -1002.
    virtual platform::ModalResponse processModalKeyDown(const platform::Event& event, bool closeWindowOnEvent);

    // Whether a handler is armed.
    bool hasCloseHandler() const { return static_cast<bool>(m_closeHandler); }

    // A window closed any other way (its close button, its parent ending the sheet) still answers
    // an armed handler, with 0.
    void windowWillClose(platform::Window& window) override;
    void windowDidEndAsSheet(platform::Window& window, platform::ModalResponse returnCode) override;

private:
    void answerCloseHandler(platform::ModalResponse returnCode);

    CloseHandler m_closeHandler;
};

} // namespace VURIV
