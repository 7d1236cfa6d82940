#pragma once

#include "Platform/AppKit/TextInputSource.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The session's keyboard layouts and input-method engines as input sources, read once when made.
// The desktop's input-source list comes first (GNOME's setting, which holds XKB layouts and IBus
// engines, then KDE's layout list), then XKB_DEFAULT_LAYOUT, then /etc/default/keyboard, then "us".
// The current source is the one the desktop used last, else the first. Known layouts and engines
// carry the platform's identifiers ("com.apple.keylayout.German" for "de"), others "xkb:<layout>",
// "xkb:<layout>(<variant>)" or "ibus:<engine>". Names come from the XKB rules' descriptions when the
// rules file is installed. Sources cannot be enabled or selected from here: those answer paramErr.
class SessionTextInputSourceBackend final : public TextInputSourceBackend {
public:
    struct Entry {
        enum class Kind { layout, inputMethod };
        Kind kind = Kind::layout;
        // The XKB layout ("de") or the engine ("anthy").
        std::string name;
        std::string variant;
        bool operator==(const Entry&) const = default;
    };
    static Entry layout(std::string name, std::string variant = {})
    {
        return { Entry::Kind::layout, std::move(name), std::move(variant) };
    }
    static Entry inputMethod(std::string engine) { return { Entry::Kind::inputMethod, std::move(engine), {} }; }

    static inline const std::filesystem::path defaultRulesFile = "/usr/share/X11/xkb/rules/evdev.xml";

    static std::shared_ptr<SessionTextInputSourceBackend> fromSession();

    // `current` is the position of the current entry.
    explicit SessionTextInputSourceBackend(
        std::vector<Entry> entries, std::size_t current = 0, const std::filesystem::path& rulesFile = defaultRulesFile);

    // Layouts from the comma-separated lists XKB uses ("us,de" with ",nodeadkeys").
    static std::vector<Entry> layoutsFromLists(const std::string& layouts, const std::string& variants);
    // Layouts from the XKBLAYOUT and XKBVARIANT lines of a keyboard settings file.
    static std::vector<Entry> layoutsFromKeyboardSettings(const std::string& text);
    // Layouts from the LayoutList and VariantList lines of KDE's keyboard settings.
    static std::vector<Entry> layoutsFromKDESettings(const std::string& text);
    // Entries from GNOME's text of an input-source list: "[('xkb', 'de+nodeadkeys'), ('ibus', 'anthy')]".
    // Nothing when the text is not such a list.
    static std::optional<std::vector<Entry>> entriesFromGNOMESources(const std::string& text);

    // The identifier an entry is known by.
    static std::string inputSourceID(const Entry& entry);
    // Whether the entry types ASCII letters: Latin layouts do, input methods do not.
    static bool isASCIICapable(const Entry& entry);

    std::vector<TextInputSourceRef> sources(bool includeAllInstalled) override;
    std::vector<TextInputSourceRef> asciiCapableSources() override;
    TextInputSourceRef currentKeyboard() override;
    TextInputSourceRef currentKeyboardLayout() override;
    TextInputSourceRef currentASCIICapableKeyboard() override;
    TextInputSourceRef currentASCIICapableKeyboardLayout() override;

private:
    std::vector<Entry> m_entries;
    std::vector<TextInputSourceRef> m_sources;
    std::size_t m_current = 0;
    // A plain US layout for when the session has no layout, or no ASCII-capable one.
    TextInputSourceRef m_usFallback;
};

} // namespace platform
