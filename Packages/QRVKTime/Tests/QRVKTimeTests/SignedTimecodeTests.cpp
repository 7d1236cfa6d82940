/*
 * Checks SignedTimecode text, the parse of loosely typed digit or separator text into Components
 * at a frame rate, rounding up to whole frames, and conversion to a media time and to zero. Each
 * test builds timecodes through timecodeAt, so they use the default properties for the rate unless
 * a test passes its own Properties.
 */
#include "QRVKTime/SignedTimecode.hpp"

#include <gtest/gtest.h>

using namespace QRVKTime;

namespace {

// Builds a Timecode from components in the default properties for the rate.
Timecode timecodeAt(const Components& components, FrameRate rate)
{
    return Timecode::fromComponents(components, defaultTimecodeProperties(rate));
}

} // namespace

// A minus is written only when the timecode is not zero. A lone subframe counts as non-zero, so
// the minus shows even though every printed field reads zero.
TEST(SignedTimecode, MinusIsWrittenOnlyAwayFromZero)
{
    using Sign = SignedTimecode::Sign;
    struct Case {
        Components components;
        Sign sign;
        const char* text;
    };
    const Case cases[] = {
        { {}, Sign::minus, "00:00:00:00" },
        { {}, Sign::plus, "00:00:00:00" },
        { { .subFrames = 1 }, Sign::minus, "-00:00:00:00" },
        { { .frames = 1 }, Sign::minus, "-00:00:00:01" },
        { { .frames = 1 }, Sign::plus, "00:00:00:01" },
        { { .minutes = 1, .seconds = 30 }, Sign::minus, "-00:01:30:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ((SignedTimecode { timecodeAt(c.components, FrameRate::_25), c.sign }).stringValue(), c.text);
    }
}

// Digits without separators fill fields from the right, two per field, so "123" gives seconds 1,
// frames 23. At 120 and 119.88 fps the frames take three digits, so "1100" gives 1 s and 100
// frames. Ten digits or six groups fail. ';' '.' ':' all separate, and a fifth group becomes
// subframes. A group that does not read, or that overflows, becomes zero. Signs are kept, and
// frames are not checked against the rate ("1:29" at 25).
TEST(SignedTimecode, UnformattedTextMapsGroupsToFields)
{
    struct Case {
        const char* text;
        FrameRate rate;
        std::optional<Components> components;
    };
    const Case cases[] = {
        { "01000000", FrameRate::_25, Components { .hours = 1 } },
        { "1000000", FrameRate::_25, Components { .hours = 1 } },
        { "1234", FrameRate::_25, Components { .seconds = 12, .frames = 34 } },
        { "123", FrameRate::_25, Components { .seconds = 1, .frames = 23 } },
        { "12", FrameRate::_25, Components { .frames = 12 } },
        { "1:2", FrameRate::_25, Components { .seconds = 1, .frames = 2 } },
        { "1000100", FrameRate::_120, Components { .minutes = 10, .seconds = 0, .frames = 100 } },
        { "1100", FrameRate::_120, Components { .seconds = 1, .frames = 100 } },
        { "110", FrameRate::_119_88_drop, Components { .frames = 110 } },
        { "01:00:00:00.50", FrameRate::_25, Components { .hours = 1, .subFrames = 50 } },
        { "01;02.03:04", FrameRate::_29_97_drop, Components { .hours = 1, .minutes = 2, .seconds = 3, .frames = 4 } },
        { "0102030405", FrameRate::_25, std::nullopt },
        { "1:2:3:4:5:6", FrameRate::_25, std::nullopt },
        { "", FrameRate::_25, Components {} },
        { "ab:cd", FrameRate::_25, Components {} },
        { "1::2", FrameRate::_25, Components { .minutes = 1, .frames = 2 } },
        { "+1:-2", FrameRate::_25, Components { .seconds = 1, .frames = -2 } },
        { "99999999999999999999:5", FrameRate::_25, Components { .frames = 5 } },
        { "1:29", FrameRate::_25, Components { .seconds = 1, .frames = 29 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseUnformattedTimecode(c.text, c.rate), c.components);
    }
}

// roundedValue moves 10.50 to frame 11 and leaves the last frame of the day as it is.
// roundUpToNextFrame throws TimecodeError there, because frame 11 of that day does not exist.
// Whole frames pass through both unchanged.
TEST(SignedTimecode, RoundingToTheNextFrameStopsAtTheEndOfTheDay)
{
    auto half = timecodeAt({ .frames = 10, .subFrames = 50 }, FrameRate::_25);
    auto last
        = timecodeAt({ .hours = 23, .minutes = 59, .seconds = 59, .frames = 24, .subFrames = 50 }, FrameRate::_25);
    auto whole = timecodeAt({ .frames = 10 }, FrameRate::_25);

    EXPECT_EQ(roundedValue(half).stringValue({ .showSubFrames = true }), "00:00:00:11.00");
    EXPECT_EQ(roundedValue(last), last);
    EXPECT_EQ(roundedValue(whole), whole);
    EXPECT_EQ(roundUpToNextFrame(half).stringValue({ .showSubFrames = true }), "00:00:00:11.00");
    EXPECT_THROW(roundUpToNextFrame(last), timecode::TimecodeError);
    EXPECT_EQ(roundUpToNextFrame(whole), whole);

    // roundedValue lands in the default settings; roundUpToNextFrame keeps the timecode's own.
    timecode::Properties coarse { FrameRate::_25, 4, timecode::UpperLimit::max24Hours };
    auto quarter = Timecode::fromComponents({ .frames = 3, .subFrames = 1 }, coarse);
    EXPECT_EQ(roundedValue(quarter).properties(), defaultTimecodeProperties(FrameRate::_25));
    EXPECT_EQ(roundUpToNextFrame(quarter).properties(), coarse);
    EXPECT_EQ(roundUpToNextFrame(quarter).components(), (Components { .frames = 4 }));
}

// At 29.97 a labelled second is 30 frames of 1001/30000 s, giving value 30030 over timescale
// 30000; at 60 fps one frame is 1/60. zero() drops the days and the custom properties, returning
// frame count zero in the default properties for the same rate.
TEST(SignedTimecode, MediaTimeAtTheFrameTimescaleAndZero)
{
    auto second = cmTime(timecodeAt({ .seconds = 1 }, FrameRate::_29_97));
    EXPECT_EQ(second.value, 30030);
    EXPECT_EQ(second.timescale, 30000);
    auto sixty = cmTime(timecodeAt({ .frames = 1 }, FrameRate::_60));
    EXPECT_EQ(sixty.value, 1);
    EXPECT_EQ(sixty.timescale, 60);

    timecode::Properties coarse { FrameRate::_50, 4, timecode::UpperLimit::max100Days };
    auto origin = zero(Timecode::fromComponents({ .days = 3 }, coarse));
    EXPECT_EQ(origin.properties(), defaultTimecodeProperties(FrameRate::_50));
    EXPECT_TRUE(origin.frameCount().isZero());
}
