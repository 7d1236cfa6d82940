/*
 * Backs the new-version title sheet. The owner begins the window as a sheet. The OK, Cancel and
 * edit-done actions, found by selector in the action table, end it through endSheet, which asks
 * the window's sheet parent to end it with that answer. The preamble is kept as a string, while
 * the typed title lives only in the title field. reset pushes the preamble into its field and
 * empties the title field; windowDidLoad and every setPreamble call it.
 */
#include "VURIV/Windows/Dialogs/NewVersionTitleWindowController.hpp"

#include "VURIV/WidgetBundle.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Window.hpp"

namespace VURIV {

using namespace platform;

NewVersionTitleWindowController::NewVersionTitleWindowController()
    : DarkWindowController("NewVersionTitleWindowController", widgetBundle(), darkModeGray())
{
}

NewVersionTitleWindowController::NewVersionTitleWindowController(const Coder& coder)
    : DarkWindowController(coder)
{
}

std::shared_ptr<NewVersionTitleWindowController> NewVersionTitleWindowController::make()
{
    return DarkWindowController::make<NewVersionTitleWindowController>();
}

void NewVersionTitleWindowController::setPreamble(std::string preamble)
{
    m_preamble = std::move(preamble);
    // Changing the preamble also wipes any typed title and moves focus back to the field.
    reset();
}

std::string NewVersionTitleWindowController::value() const
{
    return m_titleField ? m_titleField->stringValue() : std::string();
}

void NewVersionTitleWindowController::setValue(const std::string& value)
{
    // Without a field the value is dropped, and value() then gives "".
    if (m_titleField)
        m_titleField->setStringValue(value);
}

void NewVersionTitleWindowController::reset()
{
    if (m_preambleField)
        m_preambleField->setStringValue(m_preamble);
    if (m_titleField) {
        m_titleField->setStringValue("");
        // Asked of the field directly on each reset, so the caret is in it whenever the dialog is
        // reset.
        m_titleField->becomeFirstResponder();
    }
}

void NewVersionTitleWindowController::endSheet(ModalResponse returnCode)
{
    if (!isWindowLoaded()) {
        // An unloaded window is not a sheet; the qualified call skips any close override in
        // DarkWindowController.
        platform::WindowController::close();
        return;
    }
    auto window = this->window();
    // A window that is not a sheet has no parent, and then nothing happens.
    if (auto parent = window->sheetParent())
        parent->endSheet(window, returnCode);
}

void NewVersionTitleWindowController::handleOK(const std::shared_ptr<ActionSender>&)
{
    endSheet(ModalResponse::OK);
}

void NewVersionTitleWindowController::handleCancel(const std::shared_ptr<ActionSender>&)
{
    endSheet(ModalResponse::cancel);
}

void NewVersionTitleWindowController::handleEditDone(const std::shared_ptr<ActionSender>&)
{
    // Return in the field confirms like OK even when the field is empty, so value() may be "".
    endSheet(ModalResponse::OK);
}

void NewVersionTitleWindowController::windowDidLoad()
{
    DarkWindowController::windowDidLoad();
    // Runs after the base, so the outlets are bound and the default preamble shows on first load.
    reset();
    if (m_titleField)
        m_titleField->setFocusRingType(FocusRingType::none);
}

bool NewVersionTitleWindowController::setOutlet(const std::string& name, const OutletValue& value)
{
    static const OutletTable<NewVersionTitleWindowController> outlets {
        { "backgroundView", &NewVersionTitleWindowController::m_backgroundView },
        { "titleField", &NewVersionTitleWindowController::m_titleField },
        { "preambleField", &NewVersionTitleWindowController::m_preambleField },
    };
    // Names not in the table go on to DarkWindowController.
    return outlets.set(*this, name, value) || DarkWindowController::setOutlet(name, value);
}

namespace {
    const ActionTable<NewVersionTitleWindowController>& titleActions()
    {
        static const ActionTable<NewVersionTitleWindowController> table {
            { "handleOK:", &NewVersionTitleWindowController::handleOK },
            { "handleCancel:", &NewVersionTitleWindowController::handleCancel },
            { "handleEditDone:", &NewVersionTitleWindowController::handleEditDone },
        };
        return table;
    }
} // namespace

bool NewVersionTitleWindowController::respondsToAction(const std::string& selector) const
{
    return titleActions().contains(selector) || DarkWindowController::respondsToAction(selector);
}

bool NewVersionTitleWindowController::performAction(
    const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    return titleActions().perform(*this, selector, sender) || DarkWindowController::performAction(selector, sender);
}

} // namespace VURIV
