/*
 * Tests the backend that turns a session's keyboard settings into text input sources. The static
 * parsers turn comma lists, a keyboard settings file, KDE's config and GNOME's source lists into
 * `Entry` values. The mapping functions give each entry a platform identifier and an ASCII flag. A
 * `Backend` built from entries, a current index and an XKB rules file then names them and answers
 * which source is current. `fromSession` picks the entries from the desktop settings, KDE's file
 * under `XDG_CONFIG_HOME` or the XKB environment, which `ScopedEnvironment` sets for one test and
 * restores after.
 */
#include "Platform/AppKit/SessionTextInputSourceBackend.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace platform;
using Backend = SessionTextInputSourceBackend;
using Entries = std::vector<Backend::Entry>;

namespace {

// Gives descriptions only for `us`, its `dvorak` variant and `ru`, so a layout such as `zz` has no
// description and keeps its bare name.
const char* const rules = R"(<?xml version="1.0" encoding="UTF-8"?>
<xkbConfigRegistry version="1.1">
  <layoutList>
    <layout>
      <configItem><name>us</name><description>English (US)</description></configItem>
      <variantList>
        <variant><configItem><name>dvorak</name><description>English (Dvorak)</description></configItem></variant>
      </variantList>
    </layout>
    <layout>
      <configItem><name>ru</name><description>Russian</description></configItem>
    </layout>
  </layoutList>
</xkbConfigRegistry>
)";

// A null source gives nullopt rather than being dereferenced, so a missing current source fails
// the comparison instead of crashing the test.
std::optional<std::string> name(const TextInputSourceRef& source)
{
    return source ? source->property(TextInputSource::propertyLocalizedName) : std::nullopt;
}

} // namespace

TEST(SessionTextInputSources, LayoutListsFromTheSessionSettings)
{
    // Variants pair with layouts by position: the empty first field leaves `us` without a variant
    // and `nodeadkeys` goes to `de`.
    EXPECT_EQ(Backend::layoutsFromLists("us,de", ",nodeadkeys"),
        (Entries { Backend::layout("us"), Backend::layout("de", "nodeadkeys") }));
    EXPECT_EQ(Backend::layoutsFromLists("fr", ""), (Entries { Backend::layout("fr") }));
    // With no layouts there are no entries, whatever variants are given.
    EXPECT_TRUE(Backend::layoutsFromLists("", "x").empty());
    // Only `XKBLAYOUT` and `XKBVARIANT` shape the result; comment lines, other keys and the quotes
    // are dropped.
    EXPECT_EQ(Backend::layoutsFromKeyboardSettings(
                  "# comment\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"gb,ru\"\nXKBVARIANT=\",phonetic\"\nBACKSPACE=guess\n"),
        (Entries { Backend::layout("gb"), Backend::layout("ru", "phonetic") }));
    // KDE's `LayoutList` and `VariantList` pair the same way, so `de` takes `neo` and `us`
    // nothing.
    EXPECT_EQ(
        Backend::layoutsFromKDESettings("[Layout]\nDisplayNames=,\nLayoutList=de,us\nVariantList=neo,\nUse=true\n"),
        (Entries { Backend::layout("de", "neo"), Backend::layout("us") }));
}

TEST(SessionTextInputSources, GNOMESourceListsHoldLayoutsAndEngines)
{
    // A nullopt result means the whole text was rejected, which differs from a valid empty list
    // such as the typed `@a(ss) []`.
    struct Case {
        const char* text;
        std::optional<Entries> entries;
    };
    // `de+nodeadkeys` splits at the plus into layout and variant. An `xkb` entry with an empty
    // name and an entry of an unknown kind are skipped without rejecting the list. A missing
    // comma, trailing text, an unclosed list, an error message or empty text each reject it.
    const Case cases[] = {
        { "[('xkb', 'us'), ('xkb', 'de+nodeadkeys'), ('ibus', 'anthy')]\n",
            Entries { Backend::layout("us"), Backend::layout("de", "nodeadkeys"), Backend::inputMethod("anthy") } },
        { "@a(ss) []\n", Entries {} },
        { "[('xkb', ''), ('other', 'x'), ('ibus', 'mozc-jp')]", Entries { Backend::inputMethod("mozc-jp") } },
        { "[('xkb', 'us') ('xkb', 'de')]", std::nullopt },
        { "[('xkb', 'us')] x", std::nullopt },
        { "[('xkb', 'us'", std::nullopt },
        { "No such schema “org.gnome.desktop.input-sources”", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        // Labels any failure with its input, since the loop would otherwise hide which case
        // failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Backend::entriesFromGNOMESources(c.text), c.entries);
    }
}

TEST(SessionTextInputSources, KnownLayoutsAndEnginesCarryThePlatformIdentifiers)
{
    struct Case {
        Backend::Entry entry;
        const char* id;
        bool ascii;
    };
    // Unknown layouts fall back to `xkb:layout` or `xkb:layout(variant)` and unknown engines to
    // `ibus:name`. In these cases every layout except `ru` is ASCII-capable, and no input method
    // is.
    const Case cases[] = {
        { Backend::layout("us"), "com.apple.keylayout.US", true },
        { Backend::layout("us", "dvorak"), "com.apple.keylayout.Dvorak", true },
        { Backend::layout("de"), "com.apple.keylayout.German", true },
        { Backend::layout("de", "neo"), "xkb:de(neo)", true },
        { Backend::layout("ru"), "com.apple.keylayout.RussianWin", false },
        { Backend::layout("rs", "latin"), "com.apple.keylayout.Serbian-Latin", true },
        { Backend::layout("zz"), "xkb:zz", true },
        { Backend::inputMethod("hangul"), "com.apple.inputmethod.Korean.2SetKorean", false },
        { Backend::inputMethod("table:wubi"), "ibus:table:wubi", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Backend::inputSourceID(c.entry), c.id);
        EXPECT_EQ(Backend::isASCIICapable(c.entry), c.ascii);
    }
}

TEST(SessionTextInputSources, SourcesAreNamedFromTheRulesAndTheCurrentOneIsKept)
{
    test::TestFolder folder;
    auto rulesFile = folder.write("evdev.xml", rules);
    // The 0 makes the first entry, `ru`, the current one.
    Backend backend({ Backend::layout("ru"), Backend::layout("us", "dvorak"), Backend::layout("zz") }, 0, rulesFile);

    auto sources = backend.sources(false);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(name(sources[0]), "Russian");
    EXPECT_EQ(name(sources[1]), "English (Dvorak)");
    EXPECT_EQ(name(sources[2]), "zz");
    EXPECT_EQ(sources[1]->property(TextInputSource::propertyInputSourceType), TextInputSource::typeKeyboardLayout);
    EXPECT_EQ(sources[1]->property(TextInputSource::propertyInputSourceCategory), TextInputSource::categoryKeyboard);
    EXPECT_FALSE(sources[1]->property(TextInputSource::propertyBundleID));

    // The current source is a layout itself, so it is also the current layout; the ASCII-capable
    // choice skips `ru` and takes the next entry, Dvorak.
    EXPECT_EQ(backend.currentKeyboard(), sources[0]);
    EXPECT_EQ(backend.currentKeyboardLayout(), sources[0]);
    EXPECT_EQ(backend.currentASCIICapableKeyboard(), sources[1]);
    // Keeps the list order and leaves out only `ru`.
    EXPECT_EQ(backend.asciiCapableSources(), (std::vector<TextInputSourceRef> { sources[1], sources[2] }));
    // Selecting or enabling a source through this backend gives `paramErr`.
    EXPECT_EQ(backend.select(sources[1]), paramErr);
    EXPECT_EQ(backend.enable(sources[1]), paramErr);

    // An input method is current: it types through the first layout, and ASCII falls back to US.
    Backend japanese({ Backend::layout("ru"), Backend::inputMethod("anthy") }, 1, folder / "missing.xml");
    // The rules file does not exist, so names fall back to the raw entry names.
    EXPECT_EQ(name(japanese.currentKeyboard()), "anthy");
    EXPECT_EQ(japanese.currentKeyboard()->property(TextInputSource::propertyInputSourceType),
        TextInputSource::typeKeyboardInputMethodWithoutModes);
    // The current entry, at index 1, is an input method, so the current layout comes from the
    // first layout entry.
    EXPECT_EQ(name(japanese.currentKeyboardLayout()), "ru");
    auto ascii = japanese.currentASCIICapableKeyboard();
    ASSERT_TRUE(ascii);
    // No entry is ASCII-capable, so a US layout source is supplied even though the list holds
    // none.
    EXPECT_EQ(ascii->property(TextInputSource::propertyInputSourceID), "com.apple.keylayout.US");
}

namespace {

// Sets environment variables for one test and puts them back after.
class ScopedEnvironment {
public:
    // Saves the old value before changing it, so the destructor can put it back.
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        // An unset variable is saved as nullopt so that restoring unsets it rather than setting it
        // empty.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ~ScopedEnvironment()
    {
        // Restores in reverse order, so a name set twice ends with the value it had before the
        // first `set`.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Uses an empty string where a source has no ID, so vectors still compare position by position.
std::vector<std::string> ids(SessionTextInputSourceBackend& backend)
{
    std::vector<std::string> out;
    for (const auto& source : backend.sources(true))
        out.push_back(source->property(TextInputSource::propertyInputSourceID).value_or(""));
    return out;
}

} // namespace

TEST(SessionTextInputSources, TheDesktopSettingComesFirstThenTheOtherPlaces)
{
    test::TestFolder folder;
    ScopedEnvironment environment;
    // Points KDE's config lookup into the test folder, which has no `kxkbrc` until one is written
    // below.
    environment.set("XDG_CONFIG_HOME", (folder.path() / "config").string());
    environment.set("XKB_DEFAULT_LAYOUT", "fr,de");
    // Unset, so `fr` and `de` take no variants.
    environment.set("XKB_DEFAULT_VARIANT", std::nullopt);
    // No X server either: its layouts would come before the XKB environment.
    environment.set("DISPLAY", std::nullopt);

    // No desktop setting: the XKB environment.
    std::map<std::string, std::string> settings;
    // Answers the desktop settings lookup from the map; an empty map means no desktop setting at
    // all.
    auto desktop = [&](const std::string& key) -> std::optional<std::string> {
        auto found = settings.find(key);
        return found == settings.end() ? std::nullopt : std::optional(found->second);
    };
    EXPECT_EQ(ids(*Backend::fromSession(desktop)),
        (std::vector<std::string> { "com.apple.keylayout.French-PC", "com.apple.keylayout.German" }));

    // KDE's layout list before that.
    folder.write("config/kxkbrc", "[Layout]\nLayoutList=ru,us\nVariantList=,dvorak\n");
    // Once `kxkbrc` exists, its list replaces the XKB environment's.
    auto kde = Backend::fromSession(desktop);
    EXPECT_EQ(ids(*kde), (std::vector<std::string> { "com.apple.keylayout.RussianWin", "com.apple.keylayout.Dvorak" }));

    // GNOME's list, with its most recently used source current.
    settings = {
        { "/org/gnome/desktop/input-sources/sources", "[('xkb', 'us'), ('xkb', 'de+nodeadkeys'), ('ibus', 'hangul')]" },
        { "/org/gnome/desktop/input-sources/mru-sources", "[('ibus', 'hangul'), ('xkb', 'us')]" },
    };
    // A GNOME source list outranks KDE's file.
    auto gnome = Backend::fromSession(desktop);
    EXPECT_EQ(ids(*gnome),
        (std::vector<std::string> {
            "com.apple.keylayout.US", "xkb:de(nodeadkeys)", "com.apple.inputmethod.Korean.2SetKorean" }));
    // The first most-recently-used entry, `hangul`, is current.
    EXPECT_EQ(gnome->currentKeyboard()->property(TextInputSource::propertyInputSourceID),
        "com.apple.inputmethod.Korean.2SetKorean");
    // The current layout is `us`, which is both the first layout and the next most-recently-used
    // entry.
    EXPECT_EQ(
        gnome->currentKeyboardLayout()->property(TextInputSource::propertyInputSourceID), "com.apple.keylayout.US");

    // An empty or unreadable list is passed over.
    settings["/org/gnome/desktop/input-sources/sources"] = "[]";
    // An empty list counts as no setting, so KDE's list is used again.
    EXPECT_EQ(ids(*Backend::fromSession(desktop)).front(), "com.apple.keylayout.RussianWin");
    // A list that is not pairs fails to parse and is passed over the same way.
    settings["/org/gnome/desktop/input-sources/sources"] = "['not', 'pairs']";
    EXPECT_EQ(ids(*Backend::fromSession(desktop)).front(), "com.apple.keylayout.RussianWin");
    // With no GNOME keys at all, KDE's list is used.
    settings.clear();
    EXPECT_EQ(ids(*Backend::fromSession(desktop)).front(), "com.apple.keylayout.RussianWin");
}
