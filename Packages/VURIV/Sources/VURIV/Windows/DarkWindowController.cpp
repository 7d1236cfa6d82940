/*
 * Adds the dark look and a one-shot close handler to the module window controller. windowDidLoad
 * applies the dark appearance, and show(handler) arms the handler. close(), windowWillClose and
 * windowDidEndAsSheet each take the handler out before calling it, so it answers at most once per
 * arming. processModalKeyDown turns dialog keys into answers by the modal style and can close the
 * window through the virtual close(), which subclasses override.
 */
#include "VURIV/Windows/DarkWindowController.hpp"

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/WindowExtensions.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"

namespace VURIV {

using namespace platform;
using QRVKKeyboard::KeyModifier;
using QRVKKeyboard::KeyModifiers;
using QRVKKeyboard::Keyboard::Key;

DarkWindowController::DarkWindowController(
    std::string windowNibName, std::shared_ptr<Bundle> bundle, std::optional<Color> backgroundColor)
    : ModuleWindowController(std::move(windowNibName), std::move(bundle), backgroundColor)
{
}

DarkWindowController::DarkWindowController(std::shared_ptr<Window> window)
    : ModuleWindowController(std::move(window))
{
}

// The coder is not read, so the controller starts with no window.
DarkWindowController::DarkWindowController(const Coder&)
    : ModuleWindowController(std::shared_ptr<Window>())
{
}

const Color& DarkWindowController::darkModeGray()
{
    static const Color color = Color::sRGB(0.134, 0.143, 0.139, 1.0);
    return color;
}

void DarkWindowController::windowDidLoad()
{
    ModuleWindowController::windowDidLoad();
    // A failed load leaves the appearance untouched.
    if (isWindowLoaded())
        window()->setAppearance(QRVKUtils::darkAppearance());
}

void DarkWindowController::show(CloseHandler closeHandler)
{
    // The base's own show, even where a subclass replaces show().
    ModuleWindowController::show();
    // The close button must reach this controller for the handler to hear of it.
    if (isWindowLoaded() && !window()->delegate())
        window()->setDelegate(std::dynamic_pointer_cast<WindowDelegate>(shared_from_this()));
    m_closeHandler = std::move(closeHandler);
}

void DarkWindowController::close(ModalResponse returnCode)
{
    // Taken out first: ending the sheet or closing the window reports back through the delegate,
    // and the handler hears this code, not the 0 of those routes.
    auto handler = std::move(m_closeHandler);
    // A moved-from std::function is valid but unspecified, so the member is cleared explicitly.
    // This is what stops the delegate routes from calling the handler a second time.
    m_closeHandler = nullptr;
    ModuleWindowController::close(returnCode);
    if (handler)
        handler(returnCode);
}

// Does nothing once the handler is gone, so a close() that already answered is not followed by a
// second answer from the delegate routes.
void DarkWindowController::answerCloseHandler(ModalResponse returnCode)
{
    if (!m_closeHandler)
        return;
    auto handler = std::move(m_closeHandler);
    m_closeHandler = nullptr;
    handler(returnCode);
}

void DarkWindowController::windowWillClose(Window& window)
{
    ModuleWindowController::windowWillClose(window);
    answerCloseHandler(ModalResponse::cancel);
}

void DarkWindowController::windowDidEndAsSheet(Window& window, ModalResponse returnCode)
{
    ModuleWindowController::windowDidEndAsSheet(window, returnCode);
    // The sheet's own return code is not passed on; the handler hears cancel.
    answerCloseHandler(ModalResponse::cancel);
}

ModalResponse DarkWindowController::processModalKeyDown(const platform::Event& event, bool closeWindowOnEvent)
{
    if (!isWindowLoaded() || !QRVKUtils::isModal(*window()))
        return ModalResponse::continue_;
    const auto key = QRVKKeyboard::Keyboard::keyFromKeyCode(event.keyCode());
    if (!key)
        return ModalResponse::continue_;
    const auto modifiers = KeyModifiers::fromEvent(event);
    const KeyModifiers none;
    const KeyModifiers command { KeyModifier::command };
    const auto style = modalStyle();

    // For example, with style okCancel and closeWindowOnEvent set, Escape with no modifiers closes
    // with cancel and returns cancel. Command-Shift-W matches no rule and returns continue.
    const bool okKey = (*key == Key::return_ || *key == Key::keypadEnter) && modifiers == none;
    if (okKey) {
        // A cancel-only dialog leaves Return unanswered.
        if (style == ModalStyle::cancel)
            return ModalResponse::continue_;
        // close() is virtual, so a subclass's close override runs here.
        if (closeWindowOnEvent)
            close(ModalResponse::OK);
        return ModalResponse::OK;
    }
    const bool cancelKey = (*key == Key::escape && modifiers == none)
        || ((*key == Key::w || *key == Key::period) && modifiers == command);
    if (cancelKey) {
        if (style == ModalStyle::ok)
            return ModalResponse::continue_;
        if (closeWindowOnEvent)
            close(ModalResponse::cancel);
        return ModalResponse::cancel;
    }
    return ModalResponse::continue_;
}

} // namespace VURIV
