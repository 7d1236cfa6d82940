/*
 * Unit tests for converting between seconds and host-clock ticks, and for AudioTime arithmetic
 * that offsets, compares, converts and extrapolates its host and sample parts. Each test is
 * table-driven: a local Case struct holds the inputs and the expected result, and a loop checks
 * every row, streaming the row's name or inputs into any failure message. Edge rows fix the
 * saturating behaviour. A NaN either leaves the value unchanged or gives zero. A negative result
 * stops at zero, and an overflowing one stops at the 64-bit maximum, so nothing wraps.
 */
#include "QRVKUtils/Definitions/HostTime.hpp"
#include "QRVKUtils/Extensions/AVFoundation/AudioTimeExtensions.hpp"

#include "Platform/Dispatch/HostClock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QRVKUtils;
using platform::AudioTime;

// The tick length is numer/denom nanoseconds. At 1/1 a tick is 1 ns, so 1.5 s is 1,500,000,000
// ticks. At 125/3 a tick is about 41.67 ns, so 1 s is 1e9 × 3 / 125 = 24,000,000 ticks.
TEST(HostTime, ConversionsFollowTheTimebase)
{
    struct Case {
        platform::HostTimebase timebase;
        double seconds;
        std::uint64_t ticks;
    };
    // Negative zero must give 0 just like positive zero under both timebases. A value of 0.4 ns is
    // under one tick and truncates to 0.
    const Case cases[] = {
        { { 1, 1 }, 1.5, 1'500'000'000 },
        { { 125, 3 }, 1.0, 24'000'000 },
        { { 1, 1 }, 0.0, 0 },
        { { 1, 1 }, -0.0, 0 },
        { { 125, 3 }, -0.0, 0 },
        // Below one tick, negative, not a number or beyond 64 bits: guarded, never undefined.
        { { 1, 1 }, 0.4e-9, 0 },
        { { 1, 1 }, -2.0, 0 },
        { { 1, 1 }, std::nan(""), 0 },
        { { 1, 1 }, 1e30, std::numeric_limits<std::uint64_t>::max() },
        { { 1, 1 }, INFINITY, std::numeric_limits<std::uint64_t>::max() },
    };
    for (const auto& test : cases) {
        // A new conversion is built for each row so that every row uses its own timebase.
        HostTimeConversion conversion(test.timebase);
        EXPECT_EQ(conversion.convertedToHostTime(test.seconds), test.ticks)
            << test.seconds << " s at " << test.timebase.numer << "/" << test.timebase.denom;
    }
    // These checks go the other way, from ticks to seconds. With secondsPerTick = 125/3 × 1e-9,
    // the 24,000,000 ticks from the table come back as exactly 1 s.
    HostTimeConversion appleSilicon({ 125, 3 });
    EXPECT_DOUBLE_EQ(appleSilicon.secondsPerTick, 125.0 / 3.0 * 1e-9);
    EXPECT_DOUBLE_EQ(appleSilicon.hostTimeConvertedToTimeInterval(24'000'000), 1.0);
    EXPECT_EQ(appleSilicon.hostTimeConvertedToTimeInterval(0), 0.0);
}

// The free functions read the machine's own timebase. The exact equality checks expect it to be 1
// ns per tick, with no rounding in the ratio.
TEST(HostTime, TheMachinesClockCountsNanoseconds)
{
    EXPECT_EQ(machTimeSecondsPerTick(), 1e-9);
    EXPECT_EQ(machTimeTicksPerSecond(), 1e9);
    EXPECT_EQ(convertedToHostTime(1.5), 1'500'000'000u);
    EXPECT_EQ(hostTimeConvertedToTimeInterval(2'500'000'000), 2.5);
    // Two reads in a row must never go backwards.
    auto before = platform::HostClock::now();
    EXPECT_GE(platform::HostClock::now(), before);
    // The expected 2.5 means the second argument adds 5e17 × 1e-18 s, which is 0.5 s, to the whole
    // seconds.
    EXPECT_EQ(timeInterval(2, 500'000'000'000'000'000), 2.5);
}

// offset moves each valid part on its own. Samples move by seconds × rate, truncated: 1000 + 0.5 ×
// 48,000 = 25,000, and 44,100 − 0.25 × 44,100 = 33,075. Host ticks move by the converted seconds
// and clamp at 0 and at UINT64_MAX. A NaN leaves the time as it was.
TEST(AudioTime, OffsetMovesTheValidParts)
{
    // The both row moves each part separately. The host part goes 10e9 − 1e9 ticks to
    // 9,000,000,001, and the sample part goes 96,000 − 48,000 = 48,000.
    const auto both = AudioTime::withHostTime(10'000'000'000, 96'000, 48'000);
    struct Case {
        const char* name;
        AudioTime time;
        double seconds;
        AudioTime expected;
    };
    const Case cases[] = {
        { "sample only, half a second at 48 kHz", AudioTime::withSampleTime(1000, 48'000), 0.5,
            AudioTime::withSampleTime(25'000, 48'000) },
        { "less than a sample is truncated", AudioTime::withSampleTime(1000, 48'000), 1.0 / 96'000,
            AudioTime::withSampleTime(1000, 48'000) },
        { "44.1 kHz back a quarter second", AudioTime::withSampleTime(44'100, 44'100), -0.25,
            AudioTime::withSampleTime(33'075, 44'100) },
        // Seconds become ticks by dividing by 1e-9, which a double holds just above its value: whole
        // seconds come out a hair short and truncate one tick short.
        { "host only", AudioTime::withHostTime(5), 2.0, AudioTime::withHostTime(2'000'000'004) },
        { "both back one second", both, -1.0, AudioTime::withHostTime(9'000'000'001, 48'000, 48'000) },
        { "neither part", AudioTime(), 3.0, AudioTime() },
        { "a host time moved below zero stops at zero", AudioTime::withHostTime(1'000), -1.0,
            AudioTime::withHostTime(0) },
        { "a host time moved past the end stops there", AudioTime::withHostTime(UINT64_MAX - 10), 1.0,
            AudioTime::withHostTime(UINT64_MAX) },
        { "not a number moves nothing", AudioTime::withSampleTime(7, 48'000), std::nan(""),
            AudioTime::withSampleTime(7, 48'000) },
    };
    for (const auto& test : cases)
        EXPECT_EQ(offset(test.time, test.seconds), test.expected) << test.name;

    // The integer operators must match the double ones, and subtraction must equal an offset by
    // the negated seconds.
    EXPECT_EQ(both + 2, both + 2.0);
    EXPECT_EQ(both - 2, both + -2.0);
    EXPECT_EQ(both - 2.0, offset(both, -2.0));
    // Negating INT64_MIN would overflow an int64, so subtracting it from sample 0 must clamp to
    // INT64_MAX.
    EXPECT_EQ(AudioTime::withSampleTime(0, 48'000) - std::numeric_limits<std::int64_t>::min(),
        AudioTime::withSampleTime(std::numeric_limits<std::int64_t>::max(), 48'000));
}

// Host parts are compared when both times have one: (5e9 − 4e9) ticks is 1.0 s and (3.5e9 − 4e9)
// ticks is −0.5 s. With only sample parts, the receiver's rate is used: 96,000 / 48,000 = 2.0,
// with the other time's 44.1 kHz rate ignored. A pair that shares no valid part gives nullopt.
TEST(AudioTime, IntervalBetweenTimes)
{
    const auto both = AudioTime::withHostTime(4'000'000'000, 0, 48'000);
    struct Case {
        const char* name;
        AudioTime time;
        AudioTime other;
        std::optional<double> expected;
    };
    const Case cases[] = {
        { "host only after both", AudioTime::withHostTime(5'000'000'000), both, 1.0 },
        { "earlier host time is negative", AudioTime::withHostTime(3'500'000'000), both, -0.5 },
        { "samples at self's rate", AudioTime::withSampleTime(96'000, 48'000), AudioTime::withSampleTime(0, 44'100),
            2.0 },
        { "host only against sample only", AudioTime::withHostTime(1), AudioTime::withSampleTime(1, 48'000),
            std::nullopt },
        { "against no valid part", both, AudioTime(), std::nullopt },
    };
    for (const auto& test : cases)
        EXPECT_EQ(timeIntervalSince(test.time, test.other), test.expected) << test.name;
    // A time taken from the clock has a host part and no sample part.
    auto now = audioTimeNow();
    EXPECT_TRUE(now.isHostTimeValid());
    EXPECT_FALSE(now.isSampleTimeValid());
}

// toSeconds subtracts as signed: (3e9 − 4.5e9) ticks gives −1.5 s, not a wrapped unsigned value. A
// time with no host part gives 0. secondsToAudioTime adds to the base tick count, clamps below
// zero to 0 and ignores a NaN.
TEST(AudioTime, ToSecondsIsSignedAndSecondsToAudioTimeSaturates)
{
    const auto time = AudioTime::withHostTime(3'000'000'000);
    EXPECT_EQ(toSeconds(time, 1'000'000'000), 2.0);
    EXPECT_EQ(toSeconds(time, 4'500'000'000), -1.5) << "a later reference must not wrap";
    EXPECT_EQ(toSeconds(AudioTime::withSampleTime(5, 48'000), 0), 0.0);

    EXPECT_EQ(secondsToAudioTime(1'000, 1.5), AudioTime::withHostTime(1'500'001'000));
    EXPECT_EQ(secondsToAudioTime(1'000, -1.0), AudioTime::withHostTime(0));
    EXPECT_EQ(secondsToAudioTime(7, std::nan("")), AudioTime::withHostTime(7));
}

// The missing part is filled in from its distance to the anchor. For 10.5e9 ticks that distance is
// +0.5 s, so the sample time is 480,000 + 0.5 × 48,000 = 504,000. For 456,000 samples the distance
// is −24,000 samples, or −0.5 s, so the host time lands at 9,500,000,001. The time is returned
// unchanged when the rates differ, when the anchor lacks a part, or when the time already has both
// parts or has neither.
TEST(AudioTime, ExtrapolationFillsTheMissingPartFromTheAnchor)
{
    const auto anchor = AudioTime::withHostTime(10'000'000'000, 480'000, 48'000);
    struct Case {
        const char* name;
        AudioTime time;
        AudioTime anchor;
        AudioTime expected;
    };
    const Case cases[] = {
        { "host only gets a sample time", AudioTime::withHostTime(10'500'000'000), anchor,
            AudioTime::withHostTime(10'500'000'000, 504'000, 48'000) },
        { "host before the anchor", AudioTime::withHostTime(9'000'000'000), anchor,
            AudioTime::withHostTime(9'000'000'000, 432'000, 48'000) },
        { "sample only at the anchor's rate gets a host time", AudioTime::withSampleTime(456'000, 48'000), anchor,
            AudioTime::withHostTime(9'500'000'001, 456'000, 48'000) },
        { "sample only at another rate", AudioTime::withSampleTime(44'100, 44'100), anchor,
            AudioTime::withSampleTime(44'100, 44'100) },
        { "already both", AudioTime::withHostTime(1, 2, 48'000), anchor, AudioTime::withHostTime(1, 2, 48'000) },
        { "anchor lacks a part", AudioTime::withHostTime(5), AudioTime::withHostTime(1), AudioTime::withHostTime(5) },
        { "neither part", AudioTime(), anchor, AudioTime() },
    };
    for (const auto& test : cases)
        EXPECT_EQ(extrapolateTimeShimmed(test.time, test.anchor), test.expected) << test.name;
}
