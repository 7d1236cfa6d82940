/*
 * Runs one shared web-page sheet for the application. shared makes the dialog on first use and
 * keeps it for the life of the process. show reuses it each time: it sizes the window, sets or
 * hides the title line, loads the URL into the WebViewController and begins the sheet on the given
 * window. When the interface file loads, windowDidLoad places the controller's view inside the
 * container, makes this dialog the container's key handler and applies the dark grey. Keys arrive
 * through processKeyboardKeyDown, and both the dialog keys and the handleClose action call close
 * with OK.
 */
#include "VURIV/Windows/Dialogs/WebViewDialog.hpp"

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Views/WebView/WebInterfaceClasses.hpp"
#include "VURIV/Views/WebView/WebViewController.hpp"

#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

namespace VURIV {

using namespace platform;

namespace {

    const Color& dialogGray()
    {
        // Equal red, green and blue, so a neutral grey; windowDidLoad applies it as the
        // background.
        static const Color gray = Color::sRGB(0.12549019, 0.12549019, 0.12549019);
        return gray;
    }

} // namespace

WebViewDialog::WebViewDialog()
    : DarkWindowController(nibName, webWidgetBundle(), darkModeGray())
    , m_controller(std::make_shared<WebViewController>())
{
}

WebViewDialog::WebViewDialog(const Coder& coder)
    : DarkWindowController(coder)
    , m_controller(std::make_shared<WebViewController>())
{
}

const std::shared_ptr<WebViewDialog>& WebViewDialog::shared()
{
    // Its window must not outlive the window system at exit.
    static const NeverDestroyed<std::shared_ptr<WebViewDialog>> dialog(make<WebViewDialog>());
    // NeverDestroyed keeps the dialog alive through static destruction; every call returns the
    // same pointer.
    return *dialog;
}

void WebViewDialog::setShowTitle(bool show)
{
    m_showTitle = show;
    // The field and the constraint may each be missing; each is updated only if connected.
    if (m_titleField)
        m_titleField->setHidden(!show);
    if (m_containerTopConstraint) {
        // With a title the pane starts 30 points below the top, without one at 0. Layout runs at
        // once, so in show the change is in place before the sheet begins.
        m_containerTopConstraint->setConstant(show ? titleHeight : 0);
        if (auto window = this->window(); window && window->contentView())
            window->contentView()->layoutSubtreeIfNeeded();
    }
}

std::string WebViewDialog::title() const
{
    // With no title field the title reads as empty and setTitle does nothing.
    return m_titleField ? m_titleField->stringValue() : std::string();
}

void WebViewDialog::setTitle(const std::string& title)
{
    if (m_titleField)
        m_titleField->setStringValue(title);
}

std::optional<Color> WebViewDialog::backgroundColor() const
{
    // The controller's colour wins whenever it has one; the base's colour comes back only when it
    // has none.
    if (auto color = m_controller->backgroundColor())
        return color;
    return DarkWindowController::backgroundColor();
}

void WebViewDialog::setBackgroundColor(std::optional<Color> color)
{
    m_controller->setBackgroundColor(color);
    auto window = this->window();
    if (!window)
        return;
    // The colour also goes on the content view's layer, with layer backing turned on first so the
    // view has a layer.
    if (auto content = window->contentView()) {
        content->setWantsLayer(true);
        if (content->layer())
            content->layer()->setBackgroundColor(color);
    }
    // No colour clears the layer's colour but leaves the window's colour as it was.
    if (color)
        window->setBackgroundColor(*color);
}

void WebViewDialog::load(const Url& url)
{
    m_controller->load(url);
}

void WebViewDialog::handleClose(const std::shared_ptr<ActionSender>&)
{
    close(ModalResponse::OK);
}

std::shared_ptr<platform::Event> WebViewDialog::processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event)
{
    if (!event)
        return nullptr;
    // processModalKeyDown decides which keys belong to the dialog; continue_ means this key is not
    // one of them, so it is handed back.
    const auto answer = processModalKeyDown(*event, true);
    if (answer == ModalResponse::continue_)
        return event;
    // Any other answer closes the sheet with OK, and returning null uses the key up.
    close(ModalResponse::OK);
    return nullptr;
}

void WebViewDialog::windowDidLoad()
{
    DarkWindowController::windowDidLoad();
    // Without a container none of the setup below runs and the web pane is never placed.
    if (!m_container)
        return;
    if (auto window = this->window(); window && window->contentView())
        window->contentView()->setWantsLayer(true);
    m_container->setShowsFocus(false);
    // shared_from_this needs the dialog to be owned by a shared_ptr, which make<WebViewDialog>
    // provides.
    m_container->setKeyHandler(std::static_pointer_cast<WebViewDialog>(shared_from_this()));
    m_controller->setShowLocation(false);
    m_controller->setShowNavigationButtons(false);
    m_controller->setReloadPageOnSameURLLoadRequests(false);
    // Goes through the override, so the controller, the content layer and the window all get the
    // grey.
    setBackgroundColor(dialogGray());
    auto pane = m_controller->view();
    m_container->addSubview(pane);
    // Pins the pane to the container's edges with no inset at priority 750, below required, so
    // these constraints give way when they conflict with required ones.
    QRVKUtils::addEqualEdgesConstraintsToSuperview(*pane, LayoutPriority(750), 0);
    if (m_okButton) {
        // A title from the file is kept; only an empty one becomes "OK".
        if (m_okButton->title().empty())
            m_okButton->setTitle("OK");
        m_okButton->setIsEmphasized(true);
    }
}

void WebViewDialog::windowDidBecomeKey(Window& window)
{
    DarkWindowController::windowDidBecomeKey(window);
    // Each time the window becomes key, focus returns to the OK button and the container is marked
    // focused.
    window.makeFirstResponder(m_okButton);
    if (m_container)
        m_container->setFocused(true);
}

void WebViewDialog::show(const Url& url, const std::optional<std::string>& title,
    const std::shared_ptr<Window>& onWindow, std::optional<Size> windowSize,
    std::function<void(ModalResponse)> completionHandler)
{
    const auto& dialog = shared();
    auto window = dialog->window();
    // Both early returns call the completion with cancel at once, so the caller hears back even
    // when no sheet begins.
    if (!window) {
        QRVKUtils::Log::error("Failed to create dialog");
        if (completionHandler)
            completionHandler(ModalResponse::cancel);
        return;
    }
    if (!onWindow) {
        QRVKUtils::Log::error("No main window");
        if (completionHandler)
            completionHandler(ModalResponse::cancel);
        return;
    }
    // Without a size the shared window keeps whatever size the last show gave it.
    if (windowSize)
        window->setContentSize(*windowSize);
    // An empty title counts as none and hides the title line.
    if (title && !title->empty()) {
        dialog->setShowTitle(true);
        dialog->setTitle(*title);
    } else {
        dialog->setShowTitle(false);
    }
    dialog->load(url);
    // The handler is moved into the sheet's callback, which passes on the response and skips an
    // empty handler.
    onWindow->beginSheet(window, [completionHandler = std::move(completionHandler)](ModalResponse response) {
        if (completionHandler)
            completionHandler(response);
    });
}

bool WebViewDialog::setOutlet(const std::string& name, const OutletValue& value)
{
    static const OutletTable<WebViewDialog> outlets {
        { "container", &WebViewDialog::m_container },
        { "okButton", &WebViewDialog::m_okButton },
        { "titleField", &WebViewDialog::m_titleField },
        { "containerTopConstraint", &WebViewDialog::m_containerTopConstraint },
    };
    return outlets.set(*this, name, value) || DarkWindowController::setOutlet(name, value);
}

bool WebViewDialog::respondsToAction(const std::string& selector) const
{
    return selector == "handleClose:" || DarkWindowController::respondsToAction(selector);
}

bool WebViewDialog::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "handleClose:") {
        handleClose(sender);
        return true;
    }
    return DarkWindowController::performAction(selector, sender);
}

} // namespace VURIV
