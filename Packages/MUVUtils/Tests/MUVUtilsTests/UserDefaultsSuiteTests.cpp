/*
 * Tests how Suite values map to their defaults-domain strings, how the spaces setting is stored
 * inverted under its raw key, and where the caches folder for an internal application is found.
 * Defaults and the cache root are pointed into a temporary folder, so nothing outside it is read
 * or written.
 */
#include "MUVUtils/Extensions/Foundation/UserDefaultsSuite.hpp"

#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

using namespace MUVUtils;
using platform::test::TestFolder;

TEST(UserDefaultsSuite, RawValues)
{
    struct Case {
        const char* raw;
        std::optional<Suite> suite;
    };
    // Raw values match exactly: a change of case or an empty string gives no suite.
    const Case cases[] = {
        { "com.apple.dock", Suite::dock },
        { "com.apple.finder", Suite::finder },
        { "com.apple.spaces", Suite::spaces },
        { "com.apple.Dock", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(suiteFromRawValue(c.raw), c.suite) << c.raw;
        if (c.suite) {
            EXPECT_EQ(rawValue(*c.suite), c.raw);
        }
    }
    EXPECT_EQ(Spaces::rawValue(Spaces::Keys::displaysHaveSeparateSpaces), "spans-displays");
}

TEST(UserDefaultsSuite, SeparateSpacesIsTheNegationOfSpansDisplays)
{
    TestFolder folder;
    platform::UserDefaults::setRoot(folder.path());
    auto suite = userDefaults(Suite::spaces);
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->domain(), "com.apple.spaces");
    // With nothing stored, the setting reads as separate spaces.
    EXPECT_TRUE(Spaces::displaysHaveSeparateSpaces());

    // The setting is stored inverted: true writes spans-displays as false.
    Spaces::setDisplaysHaveSeparateSpaces(true);
    EXPECT_EQ(suite->object("spans-displays"), platform::Value(false));
    EXPECT_TRUE(Spaces::displaysHaveSeparateSpaces());
    Spaces::setDisplaysHaveSeparateSpaces(false);
    EXPECT_EQ(suite->object("spans-displays"), platform::Value(true));
    EXPECT_FALSE(Spaces::displaysHaveSeparateSpaces());
    // Clears the defaults root that was set at the start of the test.
    platform::UserDefaults::setRoot({});
}

TEST(UserDefaultsSuite, SuiteCachesFolderIsASiblingOfTheRunningApplications)
{
    TestFolder folder;
    platform::test::ScopedEnvironment cache("XDG_CACHE_HOME", folder / "cache");
    {
        platform::test::MainBundleScope bundle("/opt/Bridge.app", { { "CFBundleIdentifier", "com.muvola.bridge" } });
        auto caches = cachesDirectory(MUVBase::InternalApplication::muv);
        ASSERT_TRUE(caches);
        // The folder sits under XDG_CACHE_HOME and takes the muv application's identifier, not the
        // running bundle's.
        EXPECT_EQ(caches->path(), folder / "cache/com.muvola.MUV");
    }
    platform::test::MainBundleScope bundle("/opt/Bridge.app", {});
    // A bundle with no identifier gives no caches folder.
    EXPECT_FALSE(cachesDirectory(MUVBase::InternalApplication::muv));
}
