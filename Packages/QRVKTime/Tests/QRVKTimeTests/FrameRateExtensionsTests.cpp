/*
 * Tests the facts each FrameRate carries: its text, its legacy name, its whole-number value, its
 * frame duration, whether it is fractional, and its time multiplier, along with lookups from text
 * and from fps. There is one table row per rate.
 */
#include "QRVKTime/FrameRateExtensions.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace QRVKTime;

TEST(FrameRateExtensions, TableOfTextsLegacyNamesAndValues)
{
    struct Case {
        FrameRate rate;
        const char* text;
        const char* legacy; // nullptr: none
        // This is the truncated whole number, so 23.976 gives 23 and 59.94 gives 59.
        float floatValue;
        double frameDuration;
        bool fractional;
        // The multiplier is 1.001 for each drop rate and 1.0 for every other rate.
        double multiplier;
    };
    const Case cases[] = {
        { FrameRate::_23_976, "23.976", "_23_976", 23, 1001.0 / 24000, true, 1.0 },
        { FrameRate::_24, "24", "_24", 24, 1.0 / 24, false, 1.0 },
        { FrameRate::_24_98, "24.98", "_24_98", 24, 1001.0 / 25000, true, 1.0 },
        { FrameRate::_25, "25", "_25", 25, 1.0 / 25, false, 1.0 },
        { FrameRate::_29_97, "29.97", "_29_97", 29, 1001.0 / 30000, true, 1.0 },
        { FrameRate::_29_97_drop, "29.97d", "_29_97_drop", 29, 1001.0 / 30000, false, 1.001 },
        { FrameRate::_30, "30", "_30", 30, 1.0 / 30, false, 1.0 },
        { FrameRate::_30_drop, "30d", "_30_drop", 30, 1.0 / 30, false, 1.001 },
        { FrameRate::_47_952, "47.952", "_47_952", 47, 1001.0 / 48000, true, 1.0 },
        { FrameRate::_48, "48", "_48", 48, 1.0 / 48, false, 1.0 },
        { FrameRate::_50, "50", "_50", 50, 1.0 / 50, false, 1.0 },
        { FrameRate::_59_94, "59.94", "_59_94", 59, 1001.0 / 60000, true, 1.0 },
        { FrameRate::_59_94_drop, "59.94d", "_59_94_drop", 59, 1001.0 / 60000, false, 1.001 },
        { FrameRate::_60, "60", "_60", 60, 1.0 / 60, false, 1.0 },
        { FrameRate::_60_drop, "60d", "_60_drop", 60, 1.0 / 60, false, 1.001 },
        { FrameRate::_90, "90", nullptr, 90, 1.0 / 90, false, 1.0 },
        { FrameRate::_95_904, "95.904", "_95_904", 95, 1001.0 / 96000, false, 1.0 },
        { FrameRate::_96, "96", "_96", 96, 1.0 / 96, false, 1.0 },
        { FrameRate::_100, "100", "_100", 100, 1.0 / 100, false, 1.0 },
        { FrameRate::_119_88, "119.88", "_119_88", 119, 1001.0 / 120000, true, 1.0 },
        { FrameRate::_119_88_drop, "119.88d", "_119_88_drop", 119, 1001.0 / 120000, false, 1.001 },
        { FrameRate::_120, "120", "_120", 120, 1.0 / 120, false, 1.0 },
        { FrameRate::_120_drop, "120d", "_120_drop", 120, 1.0 / 120, false, 1.001 },
    };
    // The row count must match allFrameRates, so a rate added there fails here until it gets a
    // row.
    ASSERT_EQ(std::size(cases), timecode::allFrameRates().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(backwardsCompatibleStringValue(c.rate), c.text);
        EXPECT_EQ(timecode::stringValue(c.rate), c.text);
        // The backwards-compatible lookup takes both the plain text and the legacy name, while the
        // legacy lookup refuses the plain text.
        EXPECT_EQ(frameRateWithBackwardsCompatibleStringValue(c.text), c.rate);
        EXPECT_EQ(frameRateWithLegacyStringValue(c.text), std::nullopt);
        if (c.legacy) {
            EXPECT_EQ(legacyStringValue(c.rate), c.legacy);
            EXPECT_EQ(frameRateWithLegacyStringValue(c.legacy), c.rate);
            EXPECT_EQ(frameRateWithBackwardsCompatibleStringValue(c.legacy), c.rate);
        } else {
            // Only 90 has no legacy name, so legacyStringValue gives nullopt for it.
            EXPECT_EQ(legacyStringValue(c.rate), std::nullopt);
        }
        EXPECT_EQ(floatValue(c.rate), c.floatValue);
        EXPECT_DOUBLE_EQ(frameDurationInSeconds(c.rate), c.frameDuration);
        EXPECT_EQ(isFractional(c.rate), c.fractional);
        EXPECT_EQ(timeMultiplier(c.rate), c.multiplier);
    }
}

TEST(FrameRateExtensions, StoredTextsMatchExactlyOrNotAtAll)
{
    // Matching is exact: no trimming, no case folding, no comma decimals, and "_90" is refused
    // because 90 has no legacy name.
    for (const char* text : { "", " 30", "30 ", "29.97D", "_90", "_29_97_DROP", "29,97", "thirty" }) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        EXPECT_EQ(frameRateWithBackwardsCompatibleStringValue(text), std::nullopt);
        EXPECT_EQ(frameRateWithLegacyStringValue(text), std::nullopt);
    }
}

TEST(FrameRateExtensions, FindsTheNonDropRateOfAVideoRate)
{
    // The fps value is matched loosely enough that 23.98 finds 23.976.
    EXPECT_EQ(frameRateWithFps(23.98f, false), FrameRate::_23_976);
    EXPECT_EQ(frameRateWithFps(29.97f, false), FrameRate::_29_97);
    // With the flag set, the fps is halved before matching: 59.94 finds 29.97 and 50 finds 25. No
    // rate is 12, so 24 with the flag finds nothing.
    EXPECT_EQ(frameRateWithFps(59.94f, true), FrameRate::_29_97);
    EXPECT_EQ(frameRateWithFps(50, true), FrameRate::_25);
    EXPECT_EQ(frameRateWithFps(120, false), FrameRate::_120);
    EXPECT_EQ(frameRateWithFps(24, true), std::nullopt);
    EXPECT_EQ(frameRateWithFps(33, false), std::nullopt);
}
