/*
 * Checks, for every timecode rate, that its text reads back to the same rate and that its text,
 * exact rate, frame duration and drop-frame facts agree with each other. It then checks how video
 * rates are matched from a number, a scan and a strictness, and which timecode rate counts each
 * video rate. Each test uses only fixed expectations and the library's own functions, with no
 * shared setup.
 */
#include "Timecode/FrameRate.hpp"
#include "Timecode/VideoFrameRate.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace timecode;

TEST(FrameRate, EveryRateReadsBackItsTextAndHasReciprocalRateAndDuration)
{
    // Collects every label so that a duplicate text makes the insert fail.
    std::set<std::string_view> texts;
    for (auto rate : allFrameRates()) {
        SCOPED_TRACE(std::string(stringValue(rate)));
        EXPECT_EQ(frameRateFromString(stringValue(rate)), rate);
        EXPECT_TRUE(texts.insert(stringValue(rate)).second);
        // The loop variable `rate` hides the function of the same name, hence the qualified call.
        auto perSecond = timecode::rate(rate);
        auto duration = frameDuration(rate);
        // Duration must be the rate's reciprocal term by term, so both fractions need the same
        // reduced form: 30000/1001 pairs with 1001/30000.
        EXPECT_EQ(perSecond.numerator, duration.denominator);
        EXPECT_EQ(perSecond.denominator, duration.numerator);
        // The counted whole rate is the real rate rounded up.
        EXPECT_NEAR(timecodeFramesPerSecond(rate), perSecond.doubleValue(), 0.13);
        // A rate is drop-frame exactly when its label ends in 'd' and exactly when it skips
        // frames; the 0.13 allowed above covers 119.88 counted as 120, which is 0.12 apart.
        EXPECT_EQ(isDrop(rate), stringValue(rate).ends_with('d'));
        EXPECT_EQ(isDrop(rate), framesDroppedPerMinute(rate) > 0);
    }
    // Adding or removing a rate changes this count and fails here.
    EXPECT_EQ(allFrameRates().size(), 23u);
}

TEST(FrameRate, DropFrameRatesSkipTwoFramesPerMinuteForEachThirtyCounted)
{
    // Skipped labels scale with the counted rate, two for each thirty counted per second: 30 gives
    // 2, 60 gives 4, 120 gives 8.
    EXPECT_EQ(framesDroppedPerMinute(FrameRate::_29_97_drop), 2);
    EXPECT_EQ(framesDroppedPerMinute(FrameRate::_59_94_drop), 4);
    EXPECT_EQ(framesDroppedPerMinute(FrameRate::_119_88_drop), 8);
    // Drop-frame counting changes only the labels; the real rate stays 30000/1001.
    EXPECT_EQ(rate(FrameRate::_29_97_drop), (Fraction { 30000, 1001 }));
    EXPECT_EQ(frameDuration(FrameRate::_60), (Fraction { 1, 60 }));
}

TEST(VideoFrameRate, MatchesByNumberScanAndStrictness)
{
    struct Case {
        double fps;
        bool interlaced;
        bool strict;
        std::optional<VideoFrameRate> expected;
    };
    // Strict needs the thousandth (23.976 passes, 23.98 does not), loose accepts rounding and
    // float widening, a scan mismatch finds nothing, and 31, 0 and -24 match no row.
    const Case cases[] = {
        { 23.976, false, true, VideoFrameRate::_23_98p },
        { 23.98, false, true, std::nullopt },
        { 23.98, false, false, VideoFrameRate::_23_98p },
        { static_cast<double>(29.97f), false, false, VideoFrameRate::_29_97p },
        { 30, false, true, VideoFrameRate::_30p },
        { 30, true, false, std::nullopt },
        { 60, true, false, VideoFrameRate::_60i },
        { 59.94, true, false, VideoFrameRate::_59_94i },
        { 95.904, false, true, VideoFrameRate::_95_9p },
        { 31, false, false, std::nullopt },
        { 0, false, false, std::nullopt },
        { -24, false, false, std::nullopt },
    };
    for (const auto& c : cases) {
        // Names the case, for example "30p strict", in any failure message.
        SCOPED_TRACE(testing::Message() << c.fps << (c.interlaced ? "i" : "p") << (c.strict ? " strict" : ""));
        EXPECT_EQ(videoFrameRate(c.fps, c.interlaced, c.strict), c.expected);
    }
}

TEST(VideoFrameRate, GivesTheTimecodeRateThatCountsIt)
{
    // An interlaced rate is counted at its frame rate, half the field rate, with or without drop
    // frame.
    EXPECT_EQ(timecodeFrameRate(VideoFrameRate::_59_94i, false), FrameRate::_29_97);
    EXPECT_EQ(timecodeFrameRate(VideoFrameRate::_59_94i, true), FrameRate::_29_97_drop);
    EXPECT_EQ(timecodeFrameRate(VideoFrameRate::_50i, false), FrameRate::_25);
    EXPECT_EQ(timecodeFrameRate(VideoFrameRate::_24p, true), std::nullopt);
    // Every video rate has a non-drop counting rate whose real rate equals its pictures per
    // second, halved when interlaced.
    for (auto video : allVideoFrameRates()) {
        SCOPED_TRACE(std::string(stringValue(video)));
        auto counted = timecodeFrameRate(video, false);
        ASSERT_TRUE(counted);
        auto expected = rate(video).doubleValue() / (isInterlaced(video) ? 2 : 1);
        EXPECT_DOUBLE_EQ(rate(*counted).doubleValue(), expected);
    }
}
