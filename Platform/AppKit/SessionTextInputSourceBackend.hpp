#pragma once

#include "Platform/AppKit/TextInputSource.hpp"
#include "Platform/AppKit/XKeyboardWatcher.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DesktopSettingsWatcher;

// The session's keyboard layouts and input-method engines as input sources.
// The desktop's input-source list comes first (GNOME's setting, which holds XKB layouts and IBus
// engines, then KDE's layout list), then the X server's layouts, then XKB_DEFAULT_LAYOUT, then
// /etc/default/keyboard, then "us". The current source is the one the desktop used last, else the X
// server's group, else the first. Known layouts and engines carry the platform's identifiers
// ("com.apple.keylayout.German" for "de"), others "xkb:<layout>", "xkb:<layout>(<variant>)" or
// "ibus:<engine>". Names come from the XKB rules' descriptions when the rules file is installed.
// Sources cannot be enabled or selected from here: those answer paramErr.
//
// The session's backend watches for switches: the X keyboard extension (a layout list loaded or a
// group switched) and GNOME's input-source settings through dconf's change signals on the session bus.
// Each change is read again on the watcher's queue and, when the sources or the current one differ,
// the keyboard-selection notification is posted on the main thread. Without an X server and a session
// bus nothing is watched and the session is read once. Its members may be called on any thread.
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
    // The rules of a full system are a few hundred kilobytes; a larger file is not read for names.
    static constexpr std::size_t maximumRulesSize = 16 * 1024 * 1024;

    // Reads the value of a desktop setting, by its dconf path, as GVariant text; nothing when unset.
    using SettingsReader = std::function<std::optional<std::string>(const std::string& key)>;
    // GNOME's input-source settings folder.
    static constexpr const char* gnomeSettingsPath = "/org/gnome/desktop/input-sources/";

    // Reads the session and watches it for switches; `settings` reads the desktop's settings (by
    // default from the user's settings database, in this process).
    static std::shared_ptr<SessionTextInputSourceBackend> fromSession(SettingsReader settings = {});

    // Fixed entries, watched by nobody. `current` is the position of the current entry.
    explicit SessionTextInputSourceBackend(
        std::vector<Entry> entries, std::size_t current = 0, const std::filesystem::path& rulesFile = defaultRulesFile);
    ~SessionTextInputSourceBackend() override;

    struct Session {
        std::vector<Entry> entries;
        std::size_t current = 0;
        bool operator==(const Session&) const = default;
    };
    // The session's entries now, in the order above; `x` is the X server's keyboard, if there is one.
    static Session readSession(const std::optional<XKeyboardWatcher::State>& x, const SettingsReader& settings);
    // Replaces the entries; gives whether they or the current one changed. Sources of entries that stay
    // keep their objects.
    bool setSession(Session session);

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
    TextInputSourceRef makeSource(const Entry& entry) const;
    std::vector<TextInputSourceRef> asciiCapableSourcesLocked() const;
    // Starts the watchers and reads the session with what they see.
    void watchSession();
    // On a watcher's queue: reads the session again and reports a difference.
    void sessionChanged();

    // Layout and variant descriptions of the rules file, read once.
    std::map<std::string, std::string> m_descriptions;
    // A plain US layout for when the session has no layout, or no ASCII-capable one.
    TextInputSourceRef m_usFallback;

    // Guards the entries, the sources and the current position, which a watcher's queue replaces.
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::vector<TextInputSourceRef> m_sources;
    std::size_t m_current = 0;
    // The X server's keyboard as last reported; guarded by m_mutex.
    std::optional<XKeyboardWatcher::State> m_xState;

    SettingsReader m_settingsReader;
    // One read of the session at a time, so that the last read is the one kept.
    std::mutex m_readMutex;
    // Destroyed first (waiting for a handler under way), as their handlers use this object.
    std::unique_ptr<XKeyboardWatcher> m_xKeyboard;
    std::unique_ptr<DesktopSettingsWatcher> m_settings;
};

} // namespace platform
