/*
 * Checks how CMTime turns seconds into a tick count over a timescale, its invalid, infinite and
 * indefinite values, exact subtraction across timescales, ordering and scale conversion. It also
 * checks how CMTimeRange derives its end, tests containment and judges validity. The table-driven
 * tests wrap each row in SCOPED_TRACE, so a failure names its input.
 */
#include "Platform/Media/CMTime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::CMTime;
using platform::CMTimeRange;

TEST(CMTime, SecondsRoundTripThroughTheCommonTimescales)
{
    // One conversion: value is seconds times timescale to the nearest tick, for example 1.5 × 600
    // = 900, and rounded is whether the result must carry the rounded flag.
    struct Case {
        double seconds;
        std::int32_t timescale;
        std::int64_t value;
        bool rounded;
    };
    // 0.0004 × 600 = 0.24 ticks gives 0, while 0.0009 × 600 = 0.54 gives 1 and -0.54 gives -1, so
    // rounding goes to the nearest tick on both sides of zero.
    const Case cases[] = {
        { 1.5, 600, 900, false },
        { 1.0 / 24, 600, 25, false },
        { 1001.0 / 30000, 30000, 1001, true },
        { 2.0, 30000, 60000, false },
        { 1.0 / 60, 90000, 1500, false },
        { 3600.0, 90000, 324000000, false },
        { -0.5, 600, -300, false },
        { 0.0004, 600, 0, true },
        { 0.0009, 600, 1, true },
        { -0.0009, 600, -1, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " @" << c.timescale);
        auto time = CMTime::makeWithSeconds(c.seconds, c.timescale);
        EXPECT_TRUE(time.isNumeric());
        EXPECT_EQ(time.timescale, c.timescale);
        EXPECT_EQ(time.value, c.value);
        EXPECT_EQ(time.hasBeenRoundedFlag(), c.rounded);
        // Rounding to the nearest tick can lose at most half a tick.
        EXPECT_NEAR(time.seconds(), c.seconds, 0.5 / c.timescale);
    }
}

TEST(CMTime, NonFiniteOrBadInputGivesSpecialTimesInsteadOfGarbage)
{
    EXPECT_FALSE(CMTime::makeWithSeconds(std::nan(""), 600).isValid());
    EXPECT_FALSE(CMTime::makeWithSeconds(1, 0).isValid());
    EXPECT_FALSE(CMTime::make(1, -600).isValid());
    EXPECT_TRUE(CMTime::makeWithSeconds(INFINITY, 600).isPositiveInfinity());
    EXPECT_TRUE(CMTime::makeWithSeconds(-INFINITY, 600).isNegativeInfinity());
    EXPECT_TRUE(std::isnan(CMTime::invalid().seconds()));
    EXPECT_TRUE(std::isnan(CMTime::indefiniteTime().seconds()));

    // Too many ticks for 64 bits: the timescale gives way, the time stays right.
    auto huge = CMTime::makeWithSeconds(1e15, 90000);
    EXPECT_TRUE(huge.isNumeric());
    EXPECT_LT(huge.timescale, 90000);
    EXPECT_TRUE(huge.hasBeenRoundedFlag());
    EXPECT_DOUBLE_EQ(huge.seconds(), 1e15);
    // -1e300 seconds is too many ticks even at one tick per second, and the expected result is
    // negative infinity, not a wrapped count.
    EXPECT_TRUE(CMTime::makeWithSeconds(-1e300, 600).isNegativeInfinity());
}

TEST(CMTime, SubtractionIsExactAcrossTimescales)
{
    struct Case {
        CMTime lhs;
        CMTime rhs;
        std::int64_t value;
        std::int32_t timescale;
    };
    // The finer scale is used when it is a multiple of the other. 300/600 becomes 45000/90000, and
    // 90000 − 45000 = 45000; 1/600 becomes 50/30000, and 1001 − 50 = 951.
    const Case cases[] = {
        { CMTime::make(1200, 600), CMTime::make(300, 600), 900, 600 },
        { CMTime::make(60000, 30000), CMTime::make(1001, 30000), 58999, 30000 },
        { CMTime::make(90000, 90000), CMTime::make(300, 600), 45000, 90000 },
        { CMTime::make(1001, 30000), CMTime::make(1, 600), 951, 30000 },
        { CMTime::make(1, 600), CMTime::make(1001, 30000), -951, 30000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lhs << " - " << c.rhs);
        auto difference = c.lhs - c.rhs;
        EXPECT_EQ(difference.value, c.value);
        EXPECT_EQ(difference.timescale, c.timescale);
        EXPECT_FALSE(difference.hasBeenRoundedFlag());
        // Adding rhs back must give lhs exactly, which shows no tick was lost.
        EXPECT_EQ(difference + c.rhs, c.lhs);
    }
    // Timescales without a common multiple in range: the finer one, rounded.
    auto rounded = CMTime::make(1, 2147483647) - CMTime::make(1, 2147483629);
    EXPECT_EQ(rounded.timescale, 2147483647);
    EXPECT_TRUE(rounded.hasBeenRoundedFlag());
}

TEST(CMTime, SubtractionOfSpecialTimes)
{
    auto five = CMTime::make(5, 1);
    auto inf = CMTime::positiveInfinityTime();
    auto negInf = CMTime::negativeInfinityTime();
    EXPECT_FALSE((five - CMTime::invalid()).isValid());
    // Infinity minus infinity has no sign, so the result is indefinite rather than zero.
    EXPECT_TRUE((inf - inf).isIndefinite());
    EXPECT_TRUE((inf - negInf).isPositiveInfinity());
    EXPECT_TRUE((five - inf).isNegativeInfinity());
    EXPECT_TRUE((five - CMTime::indefiniteTime()).isIndefinite());
    auto otherEpoch = five;
    otherEpoch.epoch = 1;
    // Times in different epochs have no common origin, so their difference is invalid.
    EXPECT_FALSE((five - otherEpoch).isValid());
    // Overflowing 64 bits ends at infinity, not at a wrapped value.
    auto big = CMTime::make(std::numeric_limits<std::int64_t>::max(), 1);
    // max − (−1) is one past the int64 maximum.
    EXPECT_TRUE((big - CMTime::make(-1, 1)).isPositiveInfinity());
}

TEST(CMTime, ComparesByValue)
{
    EXPECT_EQ(CMTime::make(1, 2), CMTime::make(300, 600));
    // 1001/30000 ≈ 0.03337 s is less than 1/29 ≈ 0.03448 s, although the first tick count is
    // larger.
    EXPECT_LT(CMTime::make(1001, 30000), CMTime::make(1, 29));
    EXPECT_LT(CMTime::negativeInfinityTime(), CMTime::make(-100, 1));
    EXPECT_LT(CMTime::make(100, 1), CMTime::positiveInfinityTime());
    // Exact because 90000 = 150 × 600.
    EXPECT_EQ(CMTime::make(1, 600).convertScale(90000), CMTime::make(150, 90000));
}

TEST(CMTimeRange, EndContainmentAndValidity)
{
    auto range = CMTimeRange::make(CMTime::make(600, 600), CMTime::make(30000, 30000));
    EXPECT_TRUE(range.isValid());
    // A start of 600/600 = 1 s plus a duration of 30000/30000 = 1 s ends at 2 s.
    EXPECT_EQ(range.end(), CMTime::make(2, 1));
    EXPECT_TRUE(range.containsTime(CMTime::make(1, 1)));
    // The range is half-open: its start lies inside it and its end does not.
    EXPECT_FALSE(range.containsTime(CMTime::make(2, 1)));
    EXPECT_EQ(
        CMTimeRange::fromTimeToTime(CMTime::make(1, 1), CMTime::make(180000, 90000)).duration, CMTime::make(1, 1));
    EXPECT_FALSE(CMTimeRange::make(CMTime::make(1, 1), CMTime::make(-1, 1)).isValid());
    EXPECT_FALSE(CMTimeRange::invalid().isValid());
}
