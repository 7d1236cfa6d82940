/*
 * Shows confirmation alerts with the dark appearance and remembers which ones the person asked not
 * to see again. All remembered answers live in one defaults entry that holds a dictionary of names
 * to Booleans. readRecord reads that entry, and setUIMessageState rewrites the whole dictionary.
 * runModal checks the record before showing an alert and writes to it when the suppression box is
 * ticked.
 */
#include "VURIV/Windows/Dialogs/ConfirmDialog.hpp"

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/Foundation/UserDefaults.hpp"

#include <map>

namespace VURIV {

using namespace platform;
using QRVKKeyboard::Keyboard::Key;
namespace Log = QRVKUtils::Log;

namespace {

    // The single defaults key under which every message name is kept.
    const char* const recordKey = "uiMessagesSeen";

    // The record's Boolean entries. A damaged entry is skipped rather than spoiling the whole record,
    // so the next write keeps every key the person has ticked.
    std::optional<std::map<std::string, bool>> readRecord()
    {
        auto stored = UserDefaults::standard()->object(recordKey);
        // A missing entry, or one of another type, counts as no record at all.
        if (!stored || !stored->isDictionary())
            return std::nullopt;
        std::map<std::string, bool> record;
        for (const auto& [key, value] : *stored->dictionaryValue())
            if (value.isBool())
                record[key] = *value.boolValue();
        return record;
    }

} // namespace

// Every Key has the same raw value, the record's name.
std::string ConfirmDialog::Preferences::rawValue(Key)
{
    return recordKey;
}

// Any other string has no Key.
std::optional<ConfirmDialog::Preferences::Key> ConfirmDialog::Preferences::fromRawValue(const std::string& rawValue)
{
    if (rawValue == recordKey)
        return Key::uiMessagesSeen;
    return std::nullopt;
}

std::optional<bool> ConfirmDialog::Preferences::getUIMessageState(const std::string& keyName)
{
    auto record = readRecord();
    if (!record)
        return std::nullopt;
    auto found = record->find(keyName);
    if (found == record->end())
        return std::nullopt;
    return found->second;
}

// A stored value that is not a dictionary is replaced by one holding only this name. Entries that
// readRecord skipped are not written back.
void ConfirmDialog::Preferences::setUIMessageState(const std::string& keyName, bool state)
{
    auto record = readRecord().value_or(std::map<std::string, bool> {});
    record[keyName] = state;
    ValueDictionary stored;
    for (const auto& [key, value] : record)
        stored[key] = Value(value);
    UserDefaults::standard()->set(recordKey, Value(std::move(stored)));
}

void ConfirmDialog::Preferences::resetUIMessagesShown()
{
    auto defaults = UserDefaults::standard();
    defaults->removeObject(recordKey);
    // Logs what remains under the key after the removal.
    Log::debug("Warning messages are now", defaults->object(recordKey));
}

ModalResponse ConfirmDialog::runModal(const std::string& messageText, const std::string& informativeText,
    Style confirmStyle, AlertStyle alertStyle, std::shared_ptr<Image> icon, std::optional<std::string> button1Text,
    std::optional<std::string> button2Text, std::optional<std::string> button3Text,
    std::optional<std::string> suppressionOfferedUsingKeyName)
{
    // Any stored entry for the name skips the alert, whether it holds true or false, and the
    // caller gets continue without a dialog.
    if (suppressionOfferedUsingKeyName) {
        if (auto state = Preferences::getUIMessageState(*suppressionOfferedUsingKeyName)) {
            Log::debug("Ignore ConfirmDialog: getUIMessageState for", *suppressionOfferedUsingKeyName, "state", *state);
            return ModalResponse::continue_;
        }
    }
    Log::debug(messageText, informativeText);

    auto alert = Alert::make();
    alert->window()->setAppearance(QRVKUtils::darkAppearance());
    alert->setMessageText(messageText);
    alert->setInformativeText(informativeText);
    alert->setAlertStyle(alertStyle);
    alert->setIcon(icon ? icon : QRVKUtils::applicationImage());

    // Button titles default to Yes, No and Cancel for the yes styles and to OK and Cancel
    // otherwise; given titles replace them.
    const bool yes = confirmStyle == Style::yesNo || confirmStyle == Style::yesNoCancel;
    auto first = alert->addButtonWithTitle(button1Text.value_or(yes ? "Yes" : "OK"));
    first->setKeyEquivalent(QRVKKeyboard::Keyboard::keyEquivalent(Key::return_));
    if (confirmStyle != Style::ok) {
        const std::string title = button2Text.value_or(yes ? "No" : "Cancel");
        auto second = alert->addButtonWithTitle(title);
        // The second button answers to N only when its title is exactly No. Any other title, given
        // or default, answers to Escape.
        second->setKeyEquivalent(QRVKKeyboard::Keyboard::keyEquivalent(title == "No" ? Key::n : Key::escape));
    }
    if (confirmStyle == Style::yesNoCancel) {
        auto third = alert->addButtonWithTitle(button3Text.value_or("Cancel"));
        third->setKeyEquivalent(QRVKKeyboard::Keyboard::keyEquivalent(Key::escape));
    }
    // The suppression box appears only when a name is given to store its answer under.
    alert->setShowsSuppressionButton(suppressionOfferedUsingKeyName.has_value());

    // s_isVisible is true only while the alert runs.
    s_isVisible = true;
    const auto answer = alert->runModal();
    s_isVisible = false;

    // A ticked box stores true whichever button was pressed, so later calls with this name skip
    // the alert.
    if (suppressionOfferedUsingKeyName && alert->suppressionButton()->state() == ControlStateValue::on)
        Preferences::setUIMessageState(*suppressionOfferedUsingKeyName, true);

    // For example, yesNoCancel maps Yes to OK, No to continue and Cancel to cancel. With two
    // buttons, the second maps to cancel.
    if (answer == AlertResponse::firstButton)
        return ModalResponse::OK;
    if (answer == AlertResponse::secondButton && alert->buttons().size() == 3)
        return ModalResponse::continue_;
    return ModalResponse::cancel;
}

} // namespace VURIV
