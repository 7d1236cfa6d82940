/*
 * Runs the one shared error sheet. show logs if asked, clears and checks the shared dialog, then
 * sizes and fills it and begins it as a sheet on the caller's window, passing the sheet's answer
 * to the completion handler. Views from the interface file arrive by name through setOutlet.
 * windowDidLoad styles them and makes this controller the key handler view's delegate, so keys
 * reach processKeyboardKeyDown. Each setter stores its value first and touches a view only when
 * that view exists, so the setters may run before the window loads.
 */
#include "VURIV/Windows/Dialogs/ErrorDialog.hpp"

#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/WidgetBundle.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/SavePanel.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

namespace VURIV {

using namespace platform;
using QRVKKeyboard::KeyModifier;
using QRVKKeyboard::KeyModifiers;
using QRVKKeyboard::Keyboard::Key;
namespace Log = QRVKUtils::Log;

ErrorDialog::ErrorDialog()
    : DarkWindowController("ErrorDialog", widgetBundle(), darkModeGray())
{
}

ErrorDialog::ErrorDialog(const Coder& coder)
    : DarkWindowController(coder)
{
}

// Every show reuses this one instance, so a window size set by one show stays for the next show
// that passes none.
const std::shared_ptr<ErrorDialog>& ErrorDialog::shared()
{
    // Its window's surface must not go after the application object that static destruction removes
    // first.
    static const NeverDestroyed<std::shared_ptr<ErrorDialog>> dialog(DarkWindowController::make<ErrorDialog>());
    return *dialog;
}

std::shared_ptr<TextView> ErrorDialog::textView() const
{
    // Null when the scrollView outlet is unbound or its document view is not a TextView, so every
    // caller checks before use.
    return m_scrollView ? std::dynamic_pointer_cast<TextView>(m_scrollView->documentView()) : nullptr;
}

void ErrorDialog::setTitle(std::string title)
{
    m_title = std::move(title);
    if (m_titleField)
        m_titleField->setStringValue(m_title);
    // Before loading, only the stored title changes; windowDidLoad later fills the title field but
    // not the window's own title.
    if (isWindowLoaded())
        window()->setTitle(m_title);
}

void ErrorDialog::setMessageText(std::string text)
{
    m_messageText = std::move(text);
    if (auto view = textView())
        view->setString(m_messageText);
}

void ErrorDialog::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    // A null image stays stored as null, so image() reports none, while the view falls back to the
    // error icon.
    if (m_imageView)
        m_imageView->setImage(m_image ? m_image : MUVIcon::Action::errorDown());
}

void ErrorDialog::setConfirmStyle(ConfirmDialog::Style style)
{
    m_confirmStyle = style;
    if (m_cancelButton)
        m_cancelButton->setHidden(style != ConfirmDialog::Style::okCancel);
}

void ErrorDialog::windowDidLoad()
{
    DarkWindowController::windowDidLoad();
    if (m_keyHandlerView) {
        m_keyHandlerView->setShowsFocus(false);
        // shared_from_this is cast to Responder and then across to KeyHandlerViewDelegate, so the
        // view's keys come back to processKeyboardKeyDown.
        m_keyHandlerView->setKeyHandler(
            std::dynamic_pointer_cast<KeyHandlerViewDelegate>(std::static_pointer_cast<Responder>(shared_from_this())));
    }
    if (auto view = textView()) {
        view->setFont(QRVKUtils::regularSystemFont());
        view->setString(m_messageText);
    }
    if (m_titleField) {
        m_titleField->setFont(Font::boldSystemFontOfSize(16));
        m_titleField->setStringValue(m_title);
    }
    if (m_layerControl) {
        m_layerControl->setCornerRadius(UIConstants::componentCornerRadiusRegular);
        m_layerControl->setBackgroundColor(MUVUtils::MUVColor::componentBackgroundColor());
    }
    if (m_okButton)
        m_okButton->setIsEmphasized(true);
    // Both answers work by key whatever buttons the style shows.
    setModalStyle(ModalStyle::okCancel);
}

void ErrorDialog::windowDidBecomeKey(Window& window)
{
    DarkWindowController::windowDidBecomeKey(window);
    // Runs on each activation, so OK regains focus even after selectAll, selectNone or copy moved
    // it to the text view.
    window.makeFirstResponder(m_okButton);
    if (m_keyHandlerView)
        m_keyHandlerView->setFocused(true);
}

// Returns null for a key it handled and the event itself otherwise.
std::shared_ptr<platform::Event> ErrorDialog::processKeyboardKeyDown(const std::shared_ptr<platform::Event>& event)
{
    const auto key = QRVKKeyboard::Keyboard::keyFromKeyCode(event->keyCode());
    if (!key)
        return event;
    // The modal keys go first; any answer other than continue_ means they dealt with the event.
    if (processModalKeyDown(*event, true) != ModalResponse::continue_)
        return nullptr;
    const auto modifiers = KeyModifiers::fromEvent(*event);
    // Only exactly none, Command, or Command-Shift count: Option-S or Control-Command-S falls
    // through and the event is returned.
    const bool saveModifiers = modifiers == KeyModifiers {} || modifiers == KeyModifiers { KeyModifier::command }
        || modifiers == KeyModifiers { KeyModifier::command, KeyModifier::shift };
    if (*key == Key::s && saveModifiers) {
        save(nullptr);
        return nullptr;
    }
    return event;
}

std::string ErrorDialog::proposedFileName(const std::string& title)
{
    // A title is text, not a path: a separator would send the file into another folder.
    std::string name = title;
    // For example, "Crash 2/3" becomes "Crash 2-3.txt"; an empty title gives ".txt".
    for (auto& c : name)
        if (c == '/' || c == '\0')
            c = '-';
    return name + ".txt";
}

void ErrorDialog::save(const std::shared_ptr<ActionSender>&)
{
    auto panel = SavePanel::savePanel();
    panel->setNameFieldStringValue(proposedFileName(m_title));
    // Cancelling the panel, or a panel without a URL, writes nothing.
    if (panel->runModal() != ModalResponse::OK)
        return;
    auto url = panel->URL();
    if (!url)
        return;
    // The stored message text is written, not whatever the text view now holds.
    try {
        // Written beside the target and renamed over it, so a failed write leaves the old file whole.
        FileManager::defaultManager().write(url->path(), m_messageText, true);
    } catch (const std::exception& error) {
        // A failed write is only logged; nothing is shown to the person.
        Log::error(std::string(error.what()));
    }
}

void ErrorDialog::handleOKButton(const std::shared_ptr<ActionSender>&)
{
    close(ModalResponse::OK);
}

void ErrorDialog::handleCancelButton(const std::shared_ptr<ActionSender>&)
{
    close(ModalResponse::cancel);
}

void ErrorDialog::selectAll(const std::shared_ptr<ActionSender>&)
{
    auto view = textView();
    // The text view is made first responder so the selection or copy acts where the person sees
    // it.
    if (isWindowLoaded())
        window()->makeFirstResponder(view);
    if (view)
        view->selectAll();
}

void ErrorDialog::selectNone(const std::shared_ptr<ActionSender>&)
{
    auto view = textView();
    if (isWindowLoaded())
        window()->makeFirstResponder(view);
    if (view)
        view->setSelectedRange({ 0, 0 });
}

void ErrorDialog::copy(const std::shared_ptr<ActionSender>&)
{
    auto view = textView();
    if (isWindowLoaded())
        window()->makeFirstResponder(view);
    if (view)
        view->copy();
}

void ErrorDialog::show(const std::string& title, const std::string& text, ConfirmDialog::Style confirmStyle,
    std::shared_ptr<Image> icon, std::shared_ptr<Window> onWindow, std::optional<Size> windowSize, bool logError,
    CompletionHandler completionHandler)
{
    // Logging comes before the checks, so the message is recorded even when no sheet can be shown.
    if (logError)
        Log::error(title, text);
    auto& dialog = shared();
    // Cleared first, so a failed show leaves no earlier message in the shared dialog.
    dialog->setMessageText("");
    if (!dialog->isWindowLoaded()) {
        Log::error("Failed to create error dialog");
        // Both failures answer cancel at once without showing anything.
        if (completionHandler)
            completionHandler(ModalResponse::cancel);
        return;
    }
    if (!onWindow) {
        Log::error("No main window");
        if (completionHandler)
            completionHandler(ModalResponse::cancel);
        return;
    }
    auto window = dialog->window();
    if (windowSize)
        window->setContentSize(*windowSize);
    // All fields are filled before beginSheet, so the sheet never appears with the previous show's
    // content.
    dialog->setImage(std::move(icon));
    dialog->setTitle(title);
    dialog->setMessageText(text);
    dialog->setConfirmStyle(confirmStyle);
    onWindow->beginSheet(window, [completionHandler = std::move(completionHandler)](ModalResponse response) {
        if (completionHandler)
            completionHandler(response);
    });
}

bool ErrorDialog::setOutlet(const std::string& name, const OutletValue& value)
{
    // Built once; names not in the table go on to DarkWindowController.
    static const OutletTable<ErrorDialog> outlets {
        { "scrollView", &ErrorDialog::m_scrollView },
        { "titleField", &ErrorDialog::m_titleField },
        { "imageView", &ErrorDialog::m_imageView },
        { "okButton", &ErrorDialog::m_okButton },
        { "cancelButton", &ErrorDialog::m_cancelButton },
        { "saveButton", &ErrorDialog::m_saveButton },
        { "keyHandlerView", &ErrorDialog::m_keyHandlerView },
        { "layerControl", &ErrorDialog::m_layerControl },
    };
    return outlets.set(*this, name, value) || DarkWindowController::setOutlet(name, value);
}

namespace {
    const ActionTable<ErrorDialog>& errorActions()
    {
        // Both respondsToAction and performAction read this one table, so they always agree on
        // which selectors are handled here.
        static const ActionTable<ErrorDialog> table {
            { "handleOKButton:", &ErrorDialog::handleOKButton },
            { "handleCancelButton:", &ErrorDialog::handleCancelButton },
            { "save:", &ErrorDialog::save },
            { "selectAll:", &ErrorDialog::selectAll },
            { "selectNone:", &ErrorDialog::selectNone },
            { "copy:", &ErrorDialog::copy },
        };
        return table;
    }
} // namespace

bool ErrorDialog::respondsToAction(const std::string& selector) const
{
    return errorActions().contains(selector) || DarkWindowController::respondsToAction(selector);
}

bool ErrorDialog::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    return errorActions().perform(*this, selector, sender) || DarkWindowController::performAction(selector, sender);
}

} // namespace VURIV
