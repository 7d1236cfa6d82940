#pragma once

#include "Platform/AppKit/TextInputSource.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The session's keyboard layouts as input sources: the XKB layouts and variants the session is set
// up with, the first of them current. Known layouts carry the platform's identifiers
// ("com.apple.keylayout.German" for "de"), others "xkb:<layout>" or "xkb:<layout>(<variant>)".
// Names come from the XKB rules' descriptions when the rules file is installed. Sources cannot be
// enabled or selected from here: those requests answer paramErr.
class SessionTextInputSourceBackend final : public TextInputSourceBackend {
public:
    struct Layout {
        std::string layout;
        std::string variant;
        bool operator==(const Layout&) const = default;
    };

    static inline const std::filesystem::path defaultRulesFile = "/usr/share/X11/xkb/rules/evdev.xml";

    // From XKB_DEFAULT_LAYOUT and XKB_DEFAULT_VARIANT, else /etc/default/keyboard, else "us".
    static std::shared_ptr<SessionTextInputSourceBackend> fromSession();

    explicit SessionTextInputSourceBackend(
        std::vector<Layout> layouts, const std::filesystem::path& rulesFile = defaultRulesFile);

    // Layouts from the comma-separated lists XKB uses ("us,de" with ",nodeadkeys").
    static std::vector<Layout> layoutsFromLists(const std::string& layouts, const std::string& variants);
    // Layouts from the XKBLAYOUT and XKBVARIANT lines of a keyboard settings file.
    static std::vector<Layout> layoutsFromKeyboardSettings(const std::string& text);
    // The identifier a layout is known by.
    static std::string inputSourceID(const Layout& layout);
    // Whether the layout types ASCII letters.
    static bool isASCIICapable(const Layout& layout);

    std::vector<TextInputSourceRef> sources(bool includeAllInstalled) override;
    std::vector<TextInputSourceRef> asciiCapableSources() override;
    TextInputSourceRef currentKeyboard() override;
    TextInputSourceRef currentKeyboardLayout() override;
    TextInputSourceRef currentASCIICapableKeyboard() override;
    TextInputSourceRef currentASCIICapableKeyboardLayout() override;

private:
    std::vector<Layout> m_layouts;
    std::vector<TextInputSourceRef> m_sources;
    // A plain US layout when the session has no ASCII-capable one.
    TextInputSourceRef m_asciiFallback;
};

} // namespace platform
