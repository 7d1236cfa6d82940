/*
 * Backs a sheet holding a message and a "do not show again" check box. The owner sets the title
 * and message text. Each is stored and copied into the window or field once that exists, and the
 * owner reads the check box after the sheet ends. Outlets named in the interface file are bound
 * through a table, and other names fall back to the base controller. The "cancel:" action is
 * routed here by name, so a Cancel button in the file ends the sheet with the cancel response.
 */
#include "VURIV/Windows/Dialogs/OptionalInfoDialog.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Window.hpp"

namespace VURIV {

using namespace platform;

OptionalInfoDialog::OptionalInfoDialog(
    std::string windowNibName, std::shared_ptr<Bundle> bundle, std::optional<Color> backgroundColor)
    : DarkWindowController(std::move(windowNibName), std::move(bundle), backgroundColor)
{
}

OptionalInfoDialog::OptionalInfoDialog(std::shared_ptr<Window> window)
    : DarkWindowController(std::move(window))
{
}

OptionalInfoDialog::OptionalInfoDialog(const Coder& coder)
    : DarkWindowController(coder)
{
}

bool OptionalInfoDialog::dontShowAgain() const
{
    // The file must connect the check box; without it the message counts as not ticked.
    return m_dontShowAgainButton && m_dontShowAgainButton->state() == ControlStateValue::on;
}

void OptionalInfoDialog::setDontShowAgain(bool dontShowAgain)
{
    // Before the window loads the check box is null, so the call does nothing and the value is not
    // kept anywhere.
    if (m_dontShowAgainButton)
        m_dontShowAgainButton->setState(dontShowAgain ? ControlStateValue::on : ControlStateValue::off);
}

void OptionalInfoDialog::setTitle(std::string title)
{
    m_title = std::move(title);
    // The stored title reaches the window only here and only once it has loaded; windowDidLoad
    // copies in only the message text.
    if (isWindowLoaded())
        window()->setTitle(m_title);
}

void OptionalInfoDialog::setMessageText(std::string text)
{
    m_messageText = std::move(text);
    // Before loading the field is null and the text is only stored; windowDidLoad copies it in
    // then.
    if (m_messageField)
        m_messageField->setStringValue(m_messageText);
}

void OptionalInfoDialog::cancel(const std::shared_ptr<ActionSender>&)
{
    if (!isWindowLoaded())
        return;
    auto window = this->window();
    // A window not shown as a sheet has no sheet parent, so cancel leaves it open.
    if (auto parent = window->sheetParent())
        parent->endSheet(window, ModalResponse::cancel);
}

void OptionalInfoDialog::windowDidLoad()
{
    // The base runs first, then the message stored before loading is put into the field.
    DarkWindowController::windowDidLoad();
    if (m_messageField)
        m_messageField->setStringValue(m_messageText);
    // Keyboard focus starts on the OK button if the file connected one.
    window()->makeFirstResponder(m_okButton);
}

bool OptionalInfoDialog::setOutlet(const std::string& name, const OutletValue& value)
{
    static const OutletTable<OptionalInfoDialog> outlets {
        { "dontShowAgainButton", &OptionalInfoDialog::m_dontShowAgainButton },
        { "okButton", &OptionalInfoDialog::m_okButton },
        { "cancelButton", &OptionalInfoDialog::m_cancelButton },
        { "messageField", &OptionalInfoDialog::m_messageField },
    };
    // Names not in the table go to the base; the result says whether either level knew the name.
    return outlets.set(*this, name, value) || DarkWindowController::setOutlet(name, value);
}

bool OptionalInfoDialog::respondsToAction(const std::string& selector) const
{
    return selector == "cancel:" || DarkWindowController::respondsToAction(selector);
}

bool OptionalInfoDialog::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // Any other selector goes to the base, which decides whether it was handled.
    if (selector != "cancel:")
        return DarkWindowController::performAction(selector, sender);
    cancel(sender);
    return true;
}

} // namespace VURIV
