#include "Platform/AppKit/SessionTextInputSourceBackend.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

using namespace platform;
using Layout = SessionTextInputSourceBackend::Layout;

namespace {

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

} // namespace

TEST(SessionTextInputSources, LayoutListsFromTheSessionSettings)
{
    EXPECT_EQ(SessionTextInputSourceBackend::layoutsFromLists("us,de", ",nodeadkeys"),
        (std::vector<Layout> { { "us", "" }, { "de", "nodeadkeys" } }));
    EXPECT_EQ(SessionTextInputSourceBackend::layoutsFromLists("fr", ""), (std::vector<Layout> { { "fr", "" } }));
    EXPECT_TRUE(SessionTextInputSourceBackend::layoutsFromLists("", "x").empty());
    EXPECT_EQ(SessionTextInputSourceBackend::layoutsFromKeyboardSettings(
                  "# comment\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"gb,ru\"\nXKBVARIANT=\",phonetic\"\nBACKSPACE=guess\n"),
        (std::vector<Layout> { { "gb", "" }, { "ru", "phonetic" } }));
}

TEST(SessionTextInputSources, KnownLayoutsCarryThePlatformIdentifiers)
{
    struct Case {
        Layout layout;
        const char* id;
        bool ascii;
    };
    const Case cases[] = {
        { { "us", "" }, "com.apple.keylayout.US", true },
        { { "us", "dvorak" }, "com.apple.keylayout.Dvorak", true },
        { { "de", "" }, "com.apple.keylayout.German", true },
        { { "de", "neo" }, "xkb:de(neo)", true },
        { { "ru", "" }, "com.apple.keylayout.RussianWin", false },
        { { "rs", "latin" }, "com.apple.keylayout.Serbian-Latin", true },
        { { "zz", "" }, "xkb:zz", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(SessionTextInputSourceBackend::inputSourceID(c.layout), c.id);
        EXPECT_EQ(SessionTextInputSourceBackend::isASCIICapable(c.layout), c.ascii);
    }
}

TEST(SessionTextInputSources, SourcesAreNamedFromTheRulesAndTheFirstIsCurrent)
{
    test::TestFolder folder;
    auto rulesFile = folder.write("evdev.xml", rules);
    SessionTextInputSourceBackend backend({ { "ru", "" }, { "us", "dvorak" }, { "zz", "" } }, rulesFile);

    auto sources = backend.sources(false);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0]->property(TextInputSource::propertyLocalizedName), "Russian");
    EXPECT_EQ(sources[1]->property(TextInputSource::propertyLocalizedName), "English (Dvorak)");
    EXPECT_EQ(sources[2]->property(TextInputSource::propertyLocalizedName), "zz");
    EXPECT_EQ(sources[1]->property(TextInputSource::propertyInputSourceType), TextInputSource::typeKeyboardLayout);
    EXPECT_EQ(sources[1]->property(TextInputSource::propertyInputSourceCategory), TextInputSource::categoryKeyboard);
    EXPECT_FALSE(sources[1]->property(TextInputSource::propertyBundleID));

    EXPECT_EQ(backend.currentKeyboard(), sources[0]);
    EXPECT_EQ(backend.currentKeyboardLayout(), sources[0]);
    EXPECT_EQ(backend.currentASCIICapableKeyboard(), sources[1]);
    EXPECT_EQ(backend.asciiCapableSources(), (std::vector<TextInputSourceRef> { sources[1], sources[2] }));
    EXPECT_EQ(backend.select(sources[1]), paramErr);
    EXPECT_EQ(backend.enable(sources[1]), paramErr);

    // Without a Latin layout the ASCII-capable source is plain US; without rules names are the codes.
    SessionTextInputSourceBackend cyrillic({ { "ru", "" } }, folder / "missing.xml");
    auto ascii = cyrillic.currentASCIICapableKeyboard();
    ASSERT_TRUE(ascii);
    EXPECT_EQ(ascii->property(TextInputSource::propertyInputSourceID), "com.apple.keylayout.US");
    EXPECT_EQ(cyrillic.currentKeyboard()->property(TextInputSource::propertyLocalizedName), "ru");
}
