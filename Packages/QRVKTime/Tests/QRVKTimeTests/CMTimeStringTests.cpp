/*
 * Tests the text form of CMTime. stringValue writes a time as "value/timescale" followed by "s",
 * parse reads such text back, and create builds it from seconds at a frame rate, from seconds at a
 * sample rate, or from a Timecode. Most cases sit in tables, so adding a case means adding one
 * row.
 */
#include "QRVKTime/CMTimeString.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace QRVKTime;
using platform::CMTime;

TEST(CMTimeString, WritesRationalSecondsAndZeroForAnythingBelowOne)
{
    struct Case {
        CMTime time;
        const char* text;
    };
    // Zero and negative times are written as "0s". Positive times keep their own value and
    // timescale without reduction: 3600/600 stays "3600/600s".
    const Case cases[] = {
        { CMTime::make(1001, 30000), "1001/30000s" },
        { CMTime::make(3600, cmTimeScaleVideo), "3600/600s" },
        { CMTime::make(25, cmTimeScaleVideo), "25/600s" },
        { CMTime::zero(), "0s" },
        { CMTime::make(-1001, 30000), "0s" },
        { cmTimeOne(), "1/1s" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringValue(c.time), c.text);
}

TEST(CMTimeString, ParsesValueAndTimescale)
{
    struct Case {
        const char* text;
        std::optional<std::pair<std::int64_t, std::int32_t>> time;
    };
    // The rows pin down the parser's rules. The "s" characters are skipped wherever they appear,
    // so "s1s0s/6s0s0s" reads as 10/600. A missing timescale means 1. With more than one slash,
    // the last part is the timescale ("1/2/3s" gives 1/3). Each number may carry one sign. Empty
    // parts, spaces, stray letters and numbers outside int64 for the value or int32 for the
    // timescale all give nullopt.
    const Case cases[] = {
        { "0s", std::pair { 0, 1 } },
        { "1001/30000s", std::pair { 1001, 30000 } },
        { "3600/600s", std::pair { 3600, cmTimeScaleVideo } },
        { "5s", std::pair { 5, 1 } },
        { "5/1s", std::pair { 5, 1 } },
        { "5", std::pair { 5, 1 } },
        { "1/2/3s", std::pair { 1, 3 } },
        { "s1s0s/6s0s0s", std::pair { 10, 600 } },
        { "-1001/30000s", std::pair { -1001, 30000 } },
        { "+25/+600s", std::pair { 25, 600 } },
        { "1001/", std::nullopt },
        { "/30000s", std::nullopt },
        { "10x/30000s", std::nullopt },
        { "", std::nullopt },
        { "s", std::nullopt },
        { "1/2147483648s", std::nullopt },
        { "9223372036854775808/1s", std::nullopt },
        { "1/ 2s", std::nullopt },
        { "+-1/2s", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto time = CMTimeString::parse(c.text);
        // An ASSERT, so that a case expecting a value stops here instead of dereferencing an empty
        // optional below.
        ASSERT_EQ(time.has_value(), c.time.has_value());
        if (time) {
            EXPECT_EQ(time->value, c.time->first);
            EXPECT_EQ(time->timescale, c.time->second);
            EXPECT_TRUE(time->isValid());
        }
    }
    // Parsing keeps the negative value, but writing it back gives "0s", so negative times do not
    // survive a round trip.
    EXPECT_EQ(stringValue(*CMTimeString::parse("-1001/30000s")), "0s");
    // A zero timescale still parses, but the result is an invalid CMTime, so callers must check
    // isValid as well as the optional.
    auto noTimescale = CMTimeString::parse("5/0s");
    ASSERT_TRUE(noTimescale);
    EXPECT_FALSE(noTimescale->isValid());
}

TEST(CMTimeString, WritesTimesAtAFrameRate)
{
    // Negative, NaN and a full day of 86400 s are refused, which leaves [0, 86400) as the accepted
    // range.
    EXPECT_EQ(CMTimeString::create(-1, FrameRate::_25), std::nullopt);
    EXPECT_EQ(CMTimeString::create(86400, FrameRate::_25), std::nullopt);
    EXPECT_EQ(CMTimeString::create(std::numeric_limits<double>::quiet_NaN(), FrameRate::_25), std::nullopt);
    EXPECT_EQ(CMTimeString::create(0, FrameRate::_25), "0s");
    // The result is reduced: 1.001 s at 29.97 comes out as 1001/1000s, not in 30000ths.
    EXPECT_EQ(CMTimeString::create(1.001, FrameRate::_29_97), "1001/1000s");
    EXPECT_EQ(CMTimeString::create(1001.0 / 30000, FrameRate::_29_97), "1001/30000s");
    // Sub-frames stay in the value: 12.5 frames at 25.
    EXPECT_EQ(CMTimeString::create(0.5, FrameRate::_25), "1/2s");

    // This is the sample-rate overload: 1.5 s at 48000 comes back reduced to 3/2s.
    EXPECT_EQ(CMTimeString::create(1.5, 48000.0, FrameRate::_24), "3/2s");
    EXPECT_EQ(CMTimeString::create(1, 44100.9, FrameRate::_25), "1/1s"); // rate truncated: 44100.9 samples at 44100
    EXPECT_EQ(CMTimeString::create(-1, 48000.0, FrameRate::_25), std::nullopt);
    // A zero, negative, infinite or very large sample rate gives nullopt.
    for (double bad : { 0.0, -48000.0, std::numeric_limits<double>::infinity(), 1e30 })
        EXPECT_EQ(CMTimeString::create(1, bad, FrameRate::_25), std::nullopt) << bad;
}

TEST(CMTimeString, RoundsTimecodesToTheNextFrameWithinTheDay)
{
    auto at25 = defaultTimecodeProperties(FrameRate::_25);
    // This timecode is frame 10 plus half a frame at 25 fps.
    auto half = Timecode::fromComponents({ .frames = 10, .subFrames = 50 }, at25);
    // Rounding up takes 10.5 frames to frame 11, which is 11/25 s. Without rounding, 10.5/25 is
    // written as 21/50 s.
    EXPECT_EQ(CMTimeString::create(half, true), "11/25s");
    EXPECT_EQ(CMTimeString::create(half, false), "21/50s");
    auto last
        = Timecode::fromComponents({ .hours = 23, .minutes = 59, .seconds = 59, .frames = 24, .subFrames = 50 }, at25);
    // Rounding up the day's last frame would reach 86400 s, so both modes give the unrounded
    // 23:59:59 plus 24.5/25 s: 86399 × 50 + 49 = 4319999 fiftieths.
    EXPECT_EQ(CMTimeString::create(last, true), CMTimeString::create(last, false));
    EXPECT_EQ(CMTimeString::create(last, true), "4319999/50s");
    EXPECT_EQ(CMTimeString::create(Timecode(at25), true), "0s");

    // Written at the video timescale and read back, a frame at 24 is the same time.
    auto frame24 = Timecode::fromComponents({ .frames = 1 }, defaultTimecodeProperties(FrameRate::_24));
    // One frame at 24 fps is 1/24 s, which at the video timescale of 600 is 25/600.
    auto read = CMTimeString::parse(CMTimeString::create(frame24, false));
    ASSERT_TRUE(read);
    EXPECT_EQ(stringValue(read->convertScale(cmTimeScaleVideo)), "25/600s");
}
