/*
 * Drives a sheet that asks how a question should be answered from now on. The owner makes it with
 * make, which loads the library's interface file. The owner then sets the message, image, option
 * and button titles and begins the sheet, and handleOK or cancel ends it through the sheet parent.
 * Each setter stores its value and copies it into the matching control only when that outlet is
 * connected. Actions are dispatched by name through one table that respondsToAction and
 * performAction both read.
 */
#include "VURIV/Windows/Dialogs/ResponseOptionSetDialog.hpp"

#include "VURIV/WidgetBundle.hpp"

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Window.hpp"

namespace VURIV {

using namespace platform;
using MUVBase::ResponseOptionSet;
using QRVKKeyboard::Keyboard::Key;

ResponseOptionSetDialog::ResponseOptionSetDialog()
    : DarkWindowController("ResponseOptionSetDialog", widgetBundle(), darkModeGray())
    , m_image(QRVKUtils::applicationImage())
{
}

ResponseOptionSetDialog::ResponseOptionSetDialog(const Coder& coder)
    : DarkWindowController(coder)
    , m_image(QRVKUtils::applicationImage())
{
}

std::shared_ptr<ResponseOptionSetDialog> ResponseOptionSetDialog::make()
{
    return DarkWindowController::make<ResponseOptionSetDialog>();
}

void ResponseOptionSetDialog::setString(std::string string)
{
    m_string = std::move(string);
    if (m_textField)
        m_textField->setStringValue(m_string);
}

ResponseOptionSet ResponseOptionSetDialog::option() const
{
    // Before the pop-up is connected the answer is ask.
    if (!m_responseOptionSetPopUpButton)
        return ResponseOptionSet::ask;
    // Index 1 gives always and 2 gives never; index 0 and any other index map to ask.
    switch (m_responseOptionSetPopUpButton->indexOfSelectedItem()) {
    case 1:
        return ResponseOptionSet::always;
    case 2:
        return ResponseOptionSet::never;
    default:
        return ResponseOptionSet::ask;
    }
}

void ResponseOptionSetDialog::setOption(ResponseOptionSet option)
{
    if (m_responseOptionSetPopUpButton)
        m_responseOptionSetPopUpButton->selectItemAtIndex(int(MUVBase::rawValue(option)));
}

void ResponseOptionSetDialog::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    if (m_imageView)
        m_imageView->setImage(m_image ? m_image : QRVKUtils::applicationImage());
}

void ResponseOptionSetDialog::setConfirmString(std::optional<std::string> title)
{
    m_confirmString = std::move(title);
    if (!m_okButton)
        return;
    // The Return key equivalent is set on every call, so Return triggers OK whether or not a
    // custom title was given.
    m_okButton->setTitle(m_confirmString.value_or("OK"));
    m_okButton->setKeyEquivalent(QRVKKeyboard::Keyboard::keyEquivalent(Key::return_));
}

void ResponseOptionSetDialog::setCancelString(std::optional<std::string> title)
{
    m_cancelString = std::move(title);
    if (!m_cancelButton)
        return;
    // Escape is bound on each call as well, and "Cancel" is used when no title is given.
    m_cancelButton->setTitle(m_cancelString.value_or("Cancel"));
    m_cancelButton->setKeyEquivalent(QRVKKeyboard::Keyboard::keyEquivalent(Key::escape));
}

void ResponseOptionSetDialog::endSheet(ModalResponse returnCode)
{
    // Both failures are only logged: the sheet stays open and the caller is told nothing.
    if (!isWindowLoaded()) {
        QRVKUtils::Log::error("No window");
        return;
    }
    auto window = this->window();
    auto parent = window->sheetParent();
    if (!parent) {
        QRVKUtils::Log::error("No sheet parent");
        return;
    }
    parent->endSheet(window, returnCode);
}

void ResponseOptionSetDialog::handleOK(const std::shared_ptr<ActionSender>&)
{
    endSheet(ModalResponse::OK);
}

void ResponseOptionSetDialog::cancel(const std::shared_ptr<ActionSender>&)
{
    endSheet(ModalResponse::cancel);
}

// Listed in the action table so the pop-up's action is accepted; it changes no state.
void ResponseOptionSetDialog::handlePreferencePopUp(const std::shared_ptr<ActionSender>&) { }

bool ResponseOptionSetDialog::setOutlet(const std::string& name, const OutletValue& value)
{
    static const OutletTable<ResponseOptionSetDialog> outlets {
        { "imageView", &ResponseOptionSetDialog::m_imageView },
        { "textField", &ResponseOptionSetDialog::m_textField },
        { "cancelButton", &ResponseOptionSetDialog::m_cancelButton },
        { "okButton", &ResponseOptionSetDialog::m_okButton },
        { "responseOptionSetPopUpButton", &ResponseOptionSetDialog::m_responseOptionSetPopUpButton },
    };
    return outlets.set(*this, name, value) || DarkWindowController::setOutlet(name, value);
}

namespace {
    // Built once on first use; because respondsToAction and performAction read the same table, the
    // names claimed and the names run never differ.
    const ActionTable<ResponseOptionSetDialog>& optionActions()
    {
        static const ActionTable<ResponseOptionSetDialog> table {
            { "handleOK:", &ResponseOptionSetDialog::handleOK },
            { "cancel:", &ResponseOptionSetDialog::cancel },
            { "handlePreferencePopUp:", &ResponseOptionSetDialog::handlePreferencePopUp },
        };
        return table;
    }
} // namespace

bool ResponseOptionSetDialog::respondsToAction(const std::string& selector) const
{
    return optionActions().contains(selector) || DarkWindowController::respondsToAction(selector);
}

bool ResponseOptionSetDialog::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // If the table does not handle the name, the base gets it.
    return optionActions().perform(*this, selector, sender) || DarkWindowController::performAction(selector, sender);
}

} // namespace VURIV
