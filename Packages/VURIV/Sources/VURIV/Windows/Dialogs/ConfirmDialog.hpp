#pragma once

#include "Platform/AppKit/Alert.hpp"
#include "Platform/AppKit/Window.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
}

namespace VURIV {

// The library's one-call confirmation: a dark platform alert with one to three buttons, run
// modally for the application, answering 1 (OK or Yes), 0 (cancel or No) or -1002 (the middle
// answer of three, or an alert not shown). An alert offered under a key name carries a "do not
// show again" check box; once ticked, later calls with that key answer -1002 at once. Main thread
// only.
class ConfirmDialog {
public:
    enum class Style { ok, okCancel, yesNo, yesNoCancel };

    // The suppression record in the standard user defaults: key names to Booleans.
    class Preferences {
    public:
        enum class Key { uiMessagesSeen };
        static std::string rawValue(Key key);
        static std::optional<Key> fromRawValue(const std::string& rawValue);

        // The stored state of one key; nothing when none is stored or its entry is not a Boolean.
        static std::optional<bool> getUIMessageState(const std::string& keyName);
        // Stores one key's state, keeping the other valid entries.
        static void setUIMessageState(const std::string& keyName, bool state);
        // Forgets every state: every alert shows again.
        static void resetUIMessagesShown();
    };

    ConfirmDialog() = delete;

    // True exactly while an alert of runModal runs its modal loop.
    static bool isVisible() { return s_isVisible; }

    static platform::ModalResponse runModal(const std::string& messageText, const std::string& informativeText,
        Style confirmStyle = Style::ok, platform::AlertStyle alertStyle = platform::AlertStyle::warning,
        std::shared_ptr<platform::Image> icon = nullptr, std::optional<std::string> button1Text = std::nullopt,
        std::optional<std::string> button2Text = std::nullopt, std::optional<std::string> button3Text = std::nullopt,
        std::optional<std::string> suppressionOfferedUsingKeyName = std::nullopt);

private:
    static inline bool s_isVisible = false;
};

} // namespace VURIV
