/*
 * Tests Timecode against published drop-frame anchors, exhaustive frame-by-frame round trips
 * through text and real time, strict refusal of invalid labels, clamping and wrapping, real-time
 * truncation including NaN and infinities, text formats and parsing, exact rational values,
 * samples, adding, ordering and the free frameCount function. Two helpers fix the sub-frame base
 * at 100 and the limit at 24 hours, so that each case needs to name only a rate. Texts with ".SS"
 * therefore show hundredths of a frame.
 */
#include "Timecode/Timecode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace timecode;

namespace {

// Fixes the settings that every expected text in this file assumes: hundredths of a frame and a
// one-day limit.
Properties at(FrameRate rate)
{
    return { rate, 100, UpperLimit::max24Hours };
}

// Goes through strict construction, so a count at or past the end of the day throws.
Timecode framesAt(std::int64_t frames, FrameRate rate)
{
    return Timecode::fromFrameCount({ frames, 0, 100 }, at(rate));
}

} // namespace

// Published ST 12-1 drop-frame anchors: they do not depend on how our counting is written.
TEST(Timecode, DropFrameLabelsMatchTheStandardAnchors)
{
    struct Case {
        FrameRate rate;
        std::int64_t frames;
        const char* text;
    };
    // At 29.97 drop, frame 1800 is the first frame of minute 1, whose labels 00 and 01 are
    // skipped, so it reads ;02. Ten minutes hold 17982 frames (10×1800 − 9×2) and an hour holds
    // 107892 (6×17982); 59.94 doubles every figure and skips 4. The non-drop case shows that the
    // same 107957 frames read 3.6 s earlier.
    const Case cases[] = {
        { FrameRate::_29_97_drop, 1799, "00:00:59;29" },
        { FrameRate::_29_97_drop, 1800, "00:01:00;02" },
        { FrameRate::_29_97_drop, 17982, "00:10:00;00" },
        { FrameRate::_29_97_drop, 107892, "01:00:00;00" },
        { FrameRate::_29_97_drop, 107957, "01:00:02;05" },
        { FrameRate::_59_94_drop, 3600, "00:01:00;04" },
        { FrameRate::_59_94_drop, 35964, "00:10:00;00" },
        { FrameRate::_59_94_drop, 215784, "01:00:00;00" },
        { FrameRate::_29_97, 107957, "00:59:58:17" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto timecode = framesAt(c.frames, c.rate);
        EXPECT_EQ(timecode.stringValue(), c.text);
        // Reading the text back must give the anchor's frame count, so parsing has to invert
        // labelling.
        EXPECT_EQ(Timecode::fromString(c.text, at(c.rate)).frameCount().wholeFrames, c.frames);
    }
}

// Frame count -> text -> frame count, and real time -> the same label, for every frame; texts rise
// strictly, so no label is used twice and none is skipped out of order.
TEST(Timecode, EveryFrameRoundTripsThroughTextAndRealTime)
{
    struct Case {
        FrameRate rate;
        std::int64_t frames;
    };
    // Eleven minutes at the drop rates cross a tenth minute, which skips no labels, and the minute
    // after it; each non-drop rate runs one hour, 3600 seconds of counted frames.
    std::vector<Case> cases = {
        { FrameRate::_29_97_drop, 17982 + 1800 }, // eleven minutes
        { FrameRate::_59_94_drop, 35964 + 3600 },
    };
    for (auto rate : allFrameRates())
        if (!isDrop(rate))
            cases.push_back({ rate, 3600 * std::int64_t(timecodeFramesPerSecond(rate)) });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(stringValue(c.rate)));
        std::string previous;
        // Each frame gets a parse and a real-time round trip; at 120 fps that is 432000 frames.
        for (std::int64_t frame = 0; frame < c.frames; ++frame) {
            auto timecode = framesAt(frame, c.rate);
            auto text = timecode.stringValue();
            // ASSERT stops at the first failing frame instead of reporting every later one.
            ASSERT_EQ(Timecode::fromString(text, at(c.rate)).frameCount().wholeFrames, frame) << text;
            ASSERT_EQ(Timecode::fromRealTime(timecode.realTimeValue(), at(c.rate)), timecode) << text;
            // Plain string order matches label order only because each field has a fixed,
            // zero-padded width at a given rate; the empty first value sorts before any text.
            ASSERT_LT(previous, text);
            previous = std::move(text);
        }
        // At the end of the run the drop rates reach 00:11:00;02, minute 11, and the non-drop
        // rates reach 01:00:00:00, minute 0.
        EXPECT_EQ(framesAt(c.frames, c.rate).components().minutes, isDrop(c.rate) ? 11 : 0);
    }
}

TEST(Timecode, StrictConstructionRefusesWhatIsNoTimecode)
{
    struct Case {
        FrameRate rate;
        Components components;
        bool valid;
    };
    // The last sub-frame of the day is valid; each field one past its range, a day under the
    // 24-hour limit and a negative field are refused. Minute 1 starts at frame 2 at 29.97 and at
    // frame 4 at 59.94, while minute 10 and second 1 of minute 1 start at frame 0.
    const Case cases[] = {
        { FrameRate::_25, { .hours = 23, .minutes = 59, .seconds = 59, .frames = 24, .subFrames = 99 }, true },
        { FrameRate::_25, { .frames = 25 }, false },
        { FrameRate::_25, { .hours = 24 }, false },
        { FrameRate::_25, { .days = 1 }, false },
        { FrameRate::_25, { .seconds = -1 }, false },
        { FrameRate::_25, { .subFrames = 100 }, false },
        { FrameRate::_120, { .frames = 119 }, true },
        { FrameRate::_29_97_drop, { .minutes = 1, .frames = 1 }, false },
        { FrameRate::_29_97_drop, { .minutes = 1, .frames = 2 }, true },
        { FrameRate::_29_97_drop, { .minutes = 10, .frames = 0 }, true },
        { FrameRate::_29_97_drop, { .minutes = 1, .seconds = 1, .frames = 0 }, true },
        { FrameRate::_59_94_drop, { .minutes = 1, .frames = 3 }, false },
        { FrameRate::_59_94_drop, { .minutes = 1, .frames = 4 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << stringValue(c.rate) << " frames " << c.components.frames);
        if (c.valid) {
            // Valid components are kept exactly as given.
            EXPECT_EQ(Timecode::fromComponents(c.components, at(c.rate)).components(), c.components);
        } else {
            EXPECT_THROW(Timecode::fromComponents(c.components, at(c.rate)), TimecodeError);
        }
    }
    // Under the hundred-day limit, days 0 to 99 are valid, and a nonzero day is always written.
    Properties hundredDays { FrameRate::_25, 100, UpperLimit::max100Days };
    EXPECT_EQ(Timecode::fromComponents({ .days = 99 }, hundredDays).stringValue(), "99 00:00:00:00");
    EXPECT_THROW(Timecode::fromComponents({ .days = 100 }, hundredDays), TimecodeError);
}

TEST(Timecode, ClampingAndWrappingBringAnyValueIntoTheDay)
{
    struct Case {
        FrameRate rate;
        Components components;
        const char* clamped;
        const char* wrapped;
    };
    // Frame -1 clamps to zero and wraps to the day's last frame. Frame 29 of 00:59:59 at 25 fps is
    // 4 frames past 00:59:59:24: wrapping carries into 01:00:00:04, clamping lowers the field to
    // 24. 150 sub-frames clamp to 99 or carry one frame, leaving 50. The skipped 00:01:00;00
    // clamps up to ;02, but wraps to ;28, two frames back. Maximum hours must saturate, not
    // overflow.
    const Case cases[] = {
        { FrameRate::_25, { .frames = -1 }, "00:00:00:00.00", "23:59:59:24.00" },
        { FrameRate::_25, { .hours = 24 }, "23:59:59:24.99", "00:00:00:00.00" },
        { FrameRate::_25, { .hours = 25, .frames = 3 }, "23:59:59:24.99", "01:00:00:03.00" },
        { FrameRate::_25, { .minutes = 59, .seconds = 59, .frames = 29 }, "00:59:59:24.00", "01:00:00:04.00" },
        { FrameRate::_25, { .seconds = 5, .subFrames = 150 }, "00:00:05:00.99", "00:00:05:01.50" },
        { FrameRate::_29_97_drop, { .minutes = 1, .frames = 0 }, "00:01:00;02.00", "00:00:59;28.00" },
        { FrameRate::_25, { .hours = std::numeric_limits<std::int64_t>::max() }, "23:59:59:24.99", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clamped);
        EXPECT_EQ(
            Timecode::fromComponents(c.components, at(c.rate), Validation::clamping).stringValue({ true }), c.clamped);
        if (c.wrapped) {
            EXPECT_EQ(Timecode::fromComponents(c.components, at(c.rate), Validation::wrapping).stringValue({ true }),
                c.wrapped);
        }
    }
}

TEST(Timecode, RealTimeTruncatesToSubFramesAndNeverTraps)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        FrameRate rate;
        const char* strict; // nullptr: refused
        const char* clamped;
        const char* wrapped;
    };
    // 1.001 s at 29.97 is frame 30; 12.5 s at 25 is frame 312.5; 3599.9964 s × 30000/1001 is
    // exactly 107892, one hour at 29.97 drop. Then -1/25 s is one frame before zero, and 86400 s
    // is the limit itself, refused strictly. NaN gives zero under both rules, and infinities clamp
    // to their own end but wrap to zero.
    const Case cases[] = {
        { 1.001, FrameRate::_29_97, "00:00:01:00.00", "00:00:01:00.00", "00:00:01:00.00" },
        { 12.5, FrameRate::_25, "00:00:12:12.50", "00:00:12:12.50", "00:00:12:12.50" },
        { 3599.9964, FrameRate::_29_97_drop, "01:00:00;00.00", "01:00:00;00.00", "01:00:00;00.00" },
        { -1.0 / 25, FrameRate::_25, nullptr, "00:00:00:00.00", "23:59:59:24.00" },
        { 86400, FrameRate::_25, nullptr, "23:59:59:24.99", "00:00:00:00.00" },
        { 86400 + 3600, FrameRate::_25, nullptr, "23:59:59:24.99", "01:00:00:00.00" },
        { 1e300, FrameRate::_25, nullptr, "23:59:59:24.99", nullptr },
        { nan, FrameRate::_25, nullptr, "00:00:00:00.00", "00:00:00:00.00" },
        { inf, FrameRate::_25, nullptr, "23:59:59:24.99", "00:00:00:00.00" },
        { -inf, FrameRate::_25, nullptr, "00:00:00:00.00", "00:00:00:00.00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        if (c.strict) {
            EXPECT_EQ(Timecode::fromRealTime(c.seconds, at(c.rate)).stringValue({ true }), c.strict);
        } else {
            EXPECT_THROW(Timecode::fromRealTime(c.seconds, at(c.rate)), TimecodeError);
        }
        EXPECT_EQ(Timecode::fromRealTime(c.seconds, at(c.rate), Validation::clamping).stringValue({ true }), c.clamped);
        if (c.wrapped) {
            EXPECT_EQ(
                Timecode::fromRealTime(c.seconds, at(c.rate), Validation::wrapping).stringValue({ true }), c.wrapped);
        }
    }
}

TEST(Timecode, TextFormsAndStrictReading)
{
    // 01:02:03;04 is a counted label, since only frames 0 and 1 of second 0 of a minute are
    // skipped.
    auto timecode = Timecode::fromComponents(
        { .hours = 1, .minutes = 2, .seconds = 3, .frames = 4, .subFrames = 5 }, at(FrameRate::_29_97_drop));
    EXPECT_EQ(timecode.stringValue(), "01:02:03;04");
    EXPECT_EQ(timecode.stringValue({ .showSubFrames = true }), "01:02:03;04.05");
    // Days are forced to show, and "_" replaces the blank after them as well as every separator.
    EXPECT_EQ(timecode.stringValue({ .alwaysShowDays = true, .filenameCompatible = true }), "0_01_02_03_04");
    // At 120 fps the frame field is three digits wide.
    EXPECT_EQ(framesAt(119, FrameRate::_120).stringValue(), "00:00:00:119");
    EXPECT_EQ(framesAt(7, FrameRate::_120).stringValue(), "00:00:00:007");

    const auto rate = at(FrameRate::_25);
    // Fields of any width are read, and ";" is accepted before the frames even at a non-drop rate.
    EXPECT_EQ(Timecode::fromString("1:2:3:4", rate).stringValue(), "01:02:03:04");
    EXPECT_EQ(Timecode::fromString("00:00:01;02.50", rate).components().subFrames, 50);
    // Refused: empty text, too few or too many fields, frame 25 at 25 fps, non-digits, a leading
    // blank, a bare or trailing dot or junk, ";" before the minutes, a sign, and an hour too large
    // for 64 bits.
    for (const char* bad : { "", "00:00:00", "00:00:00:00:00", "00:00:00:25", "0a:00:00:00", " 00:00:00:00",
             "00:00:00:00.", "00:00:00:00x", "00;00:00:00", "-1:00:00:00", "99999999999999999999:00:00:00" })
        EXPECT_THROW(Timecode::fromString(bad, rate), TimecodeError) << bad;
}

TEST(Timecode, ExactValueSamplesAddingAndOrder)
{
    EXPECT_EQ(framesAt(1, FrameRate::_29_97).rationalValue(), (Fraction { 1001, 30000 }));
    EXPECT_EQ(framesAt(0, FrameRate::_29_97).rationalValue(), (Fraction { 0, 1 }));
    EXPECT_EQ(Timecode::fromRealTime(12.5, at(FrameRate::_25)).rationalValue(), (Fraction { 25, 2 }));
    // 107892 × 1001/30000 is 107999892/30000, which divides by 12 to 8999991/2500.
    EXPECT_EQ(framesAt(107892, FrameRate::_29_97_drop).rationalValue(), (Fraction { 8999991, 2500 }));

    // 48000 samples at 48 kHz is one second; half a frame shows as sub-frames.
    EXPECT_EQ(Timecode::fromSamples(48000 + 960, 48000, at(FrameRate::_25)).stringValue({ true }), "00:00:01:00.50");
    // The line above is 48960 samples, 1.02 s, which is frame 25.5 at 25 fps, hence .50; negative
    // samples and a zero sample rate both throw.
    EXPECT_THROW(Timecode::fromSamples(-1, 48000, at(FrameRate::_25)), TimecodeError);
    EXPECT_THROW(Timecode::fromSamples(1, 0, at(FrameRate::_25)), TimecodeError);

    // Half a frame before the limit, so one frame more passes it; one frame less keeps the .50.
    auto nearEnd = Timecode::fromString("23:59:59:24.50", at(FrameRate::_25));
    EXPECT_THROW(nearEnd.adding({ .frames = 1 }), TimecodeError);
    EXPECT_EQ(nearEnd.adding({ .frames = -1 }).stringValue({ true }), "23:59:59:23.50");
    // Adding crosses skipped labels: 00:00:59;29 plus one frame is 00:01:00;02.
    EXPECT_EQ(framesAt(1799, FrameRate::_29_97_drop).adding({ .frames = 1 }).stringValue(), "00:01:00;02");

    // Order is by real time, also across rates: 1 s at 29.97 is 1.001 s, after 1 s at 30.
    auto second2997 = Timecode::fromComponents({ .seconds = 1 }, at(FrameRate::_29_97));
    auto second30 = Timecode::fromComponents({ .seconds = 1 }, at(FrameRate::_30));
    EXPECT_TRUE(second30 < second2997);
    EXPECT_FALSE(second2997 < second30);
    EXPECT_FALSE(second30 < second30);
    // Equality compares label and settings, so the same label at two rates is unequal, while <
    // compares real time.
    EXPECT_NE(second30, second2997);

    // 00:01:00;02 is frame 1800, with sub-frames carried separately; a negative frame is returned
    // as given, without validation.
    EXPECT_EQ(frameCount({ .minutes = 1, .frames = 2, .subFrames = 50 }, at(FrameRate::_29_97_drop)),
        (FrameCount { 1800, 50, 100 }));
    EXPECT_EQ(frameCount({ .frames = -1, .subFrames = 50 }, at(FrameRate::_25)), (FrameCount { -1, 50, 100 }));
}
