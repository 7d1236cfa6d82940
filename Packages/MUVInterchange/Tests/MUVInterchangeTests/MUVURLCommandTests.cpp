/*
 * Tests how MUVURLCommand splits a URL into a command name and its components, how it reports
 * refusals, and the scheme helpers. Commands are built from Url values made by the local url
 * helper. Refusals come out as thrown platform::Error values, and the tests check their message,
 * code and domain.
 */
#include "MUVInterchange/IAC/MUVURLCommand.hpp"
#include "MUVInterchange/IAC/MUVURLScheme.hpp"

#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/Error.hpp"

#include <gtest/gtest.h>

using namespace MUVInterchange;
using platform::Url;

namespace {

// Marks a text that does not parse as a test failure but still returns an empty Url, so the test
// goes on.
Url url(const char* text)
{
    auto parsed = Url::fromString(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(Url {});
}

} // namespace

TEST(MUVURLCommand, ParsesCommandsAndKeepsTheWholeURLsComponents)
{
    MUVURLCommand library(url("muvola://library?section=Extensions&subsection=finalCutPro"));
    EXPECT_EQ(library.name(), MUVURLCommand::Name::library);
    ASSERT_TRUE(library.components());
    // The query items come back in the order they appear in the URL.
    auto items = library.components()->queryItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (platform::URLQueryItem { "section", "Extensions" }));
    EXPECT_EQ(items[1], (platform::URLQueryItem { "subsection", "finalCutPro" }));

    MUVURLCommand open(url("muvola://open"));
    EXPECT_EQ(open.name(), MUVURLCommand::Name::open);
    EXPECT_TRUE(open.components()->queryItems().empty());

    MUVURLCommand nested(url("muvola://open?next=muvola://login"));
    EXPECT_EQ(nested.name(), MUVURLCommand::Name::open) << "every prefix is removed before the split";
    // The components keep the whole original URL, including the nested scheme in the query.
    EXPECT_EQ(nested.components()->absoluteString(), "muvola://open?next=muvola://login");
}

TEST(MUVURLCommand, RefusesOtherSchemesAndUnknownCommandsWithTheirMessages)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Command parsing compares the scheme with case, so MUVOLA is refused here, while isMuvola
    // below ignores case. A path after the command, an empty command or a capitalised command is
    // refused as an invalid command.
    const Case cases[] = {
        { "MUVOLA://open", "Invalid scheme MUVOLA" },
        { "https://open", "Invalid scheme https" },
        { "open?x=1", "Invalid scheme ?" },
        { "muvola://library/extra?x=1", "Invalid command muvola://library/extra?x=1" },
        { "muvola://", "Invalid command muvola://" },
        { "muvola://Open", "Invalid command muvola://Open" },
    };
    for (auto& test : cases) {
        try {
            MUVURLCommand command(url(test.text));
            ADD_FAILURE() << test.text << " parsed";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.localizedDescription(), test.message);
            // Every refusal has code 1.
            EXPECT_EQ(error.code(), 1);
            // The main bundle's identifier, or the kit's name where the program has none.
            EXPECT_EQ(error.domain(), platform::Bundle::main()->bundleIdentifier().value_or("QRVKUtils"));
        }
    }
    EXPECT_TRUE(isMuvola(url("MUVOLA://open"))) << "the scheme test ignores letter case";
    EXPECT_FALSE(isMuvola(url("open")));
    EXPECT_TRUE(isEpidemic(url("Epidemic://track")));
}

TEST(MUVURLScheme, RawValuesAndPrefixesAndThePreset)
{
    EXPECT_EQ(urlPrefix(MUVURLScheme::muvola), "muvola://");
    EXPECT_EQ(urlPrefix(MUVURLScheme::epidemic), "epidemic://");
    EXPECT_EQ(muvURLSchemeFromRawValue("epidemic"), MUVURLScheme::epidemic);
    // Raw values are lowercase and matched exactly, so Muvola is refused.
    EXPECT_EQ(muvURLSchemeFromRawValue("Muvola"), std::nullopt);
    EXPECT_EQ(MUVURLCommand::nameFromRawValue("login"), MUVURLCommand::Name::login);
    EXPECT_EQ(MUVURLCommand::Preset::openfinalCutProExtension().absoluteString(),
        "muvola://library?section=Extensions&subsection=finalCutPro");
    // Both calls give the same address, so the preset is a single shared object.
    EXPECT_EQ(&MUVURLCommand::Preset::openfinalCutProExtension(), &MUVURLCommand::Preset::openfinalCutProExtension());
}
