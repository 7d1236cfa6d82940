/*
 * Checks TimecodeDomain: a master timecode that never goes below zero or below an optional start,
 * speed factors derived from the frame rate, and frame-rate changes that keep valid labels or else
 * convert them by real time. It also checks the factories that build timecodes in the domain's own
 * properties. The default rate is shared state, so the test that changes it sets it back.
 */
#include "QRVKTime/TimecodeDomain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace QRVKTime;

namespace {

// A domain without subframe display, switched to the rate with both flags false.
TimecodeDomain domainAt(FrameRate rate)
{
    TimecodeDomain domain(false);
    domain.updateFrameRate(rate, false, false);
    return domain;
}

} // namespace

// The default rate is read by every new domain on any thread. It is restored to 24 so the tests
// that follow still start at 24.
TEST(TimecodeDomain, NewDomainStartsAtZeroInTheDefaultRate)
{
    TimecodeDomain domain(true);
    EXPECT_EQ(domain.frameRate(), FrameRate::_24);
    EXPECT_EQ(domain.properties(), defaultTimecodeProperties(FrameRate::_24));
    EXPECT_TRUE(domain.showSubFrames());
    EXPECT_EQ(domain.masterTimecode(), Timecode(defaultTimecodeProperties(FrameRate::_24)));
    EXPECT_EQ(domain.startTimecode(), std::nullopt);

    TimecodeDomain::setDefaultFrameRate(FrameRate::_25);
    std::thread reader([] { EXPECT_EQ(TimecodeDomain(false).frameRate(), FrameRate::_25); });
    reader.join();
    TimecodeDomain::setDefaultFrameRate(FrameRate::_24);
}

// Non-drop 29.97 has a timecode second of 1.001 and a time-advance multiplier of 1.001 × 1.001 =
// 1.002001. For the drop rates the expectation is derived from the one-hour label, frame 107892,
// as the case comments trace. 95.904 has a 1.001 second but multipliers of 1.
TEST(TimecodeDomain, SpeedFactorsFollowTheRate)
{
    struct Case {
        FrameRate rate;
        double timecodeSecond;
        double frameRateMultiplier;
        double timeAdvanceMultiplier;
    };
    const Case cases[] = {
        { FrameRate::_24, 1.0, 1.0, 1.0 },
        { FrameRate::_29_97, 1.001, 1.001, 1.002001 },
        // 01:00:00;00 is frame 107892, 3599.9964 s.
        { FrameRate::_29_97_drop, 3599.9964 / 3600 / 1.001, 1.001, 1.001 },
        { FrameRate::_95_904, 1.001, 1.0, 1.0 },
        { FrameRate::_30_drop, 107892.0 / 30 / 3600 / 1.001, 1.001, 1.001 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(timecode::stringValue(c.rate)));
        auto domain = domainAt(c.rate);
        EXPECT_NEAR(domain.timecodeSecond(), c.timecodeSecond, 1e-12);
        EXPECT_NEAR(domain.frameRateMultiplier(), c.frameRateMultiplier, 1e-12);
        EXPECT_NEAR(domain.timeAdvanceMultiplier(), c.timeAdvanceMultiplier, 1e-12);
    }
}

// Negative and NaN seconds clamp to zero, and 90000 s (25 h) wraps to one hour. Once a start is
// set, the second argument chooses whether the seconds are measured from the start (true, held at
// the start here) or from zero. Converting the start with true pulls the master onto it.
TEST(TimecodeDomain, MasterStaysAtZeroOrTheStart)
{
    TimecodeDomain domain(false);
    EXPECT_TRUE(domain.updateMasterTimecode(-3, false));
    EXPECT_TRUE(domain.masterTimecode().frameCount().isZero());
    EXPECT_TRUE(domain.updateMasterTimecode(std::nan(""), false));
    EXPECT_TRUE(domain.masterTimecode().frameCount().isZero());
    EXPECT_TRUE(domain.updateMasterTimecode(90000, false)); // a day wraps
    EXPECT_EQ(domain.masterTimecode().stringValue(), "01:00:00:00");

    auto hour = domain.formNewTimecode({ .hours = 1 }, Validation::clamping);
    EXPECT_TRUE(domain.convertStartTimecode(hour, false));
    EXPECT_FALSE(domain.updateMasterTimecode(10, true));
    EXPECT_EQ(domain.masterTimecode(), hour);
    EXPECT_TRUE(domain.updateMasterTimecode(10, false));
    EXPECT_EQ(domain.masterTimecode().stringValue(), "00:00:10:00");
    EXPECT_FALSE(domain.convertStartTimecode(hour, true));
    EXPECT_EQ(domain.masterTimecode(), hour);
    EXPECT_TRUE(domain.convertStartTimecode(std::nullopt, true));
    EXPECT_EQ(domain.startTimecode(), std::nullopt);
}

// A label valid at 25 fps is kept when preserving. At 59:59 plus 29/30 s the frame does not exist
// at 25, so it becomes frame 24. Without preserving, 1 s and 15 of 30 frames is 1.5 s, and 0.5 ×
// 25 = 12.5 cuts to frame 12. The start always takes the domain's properties and never lies after
// the master.
TEST(TimecodeDomain, RateChangeKeepsValidLabelsOrConvertsByRealTime)
{
    struct Case {
        Components start;
        bool preservingValues;
        const char* startAt25;
    };
    const Case cases[] = {
        { { .hours = 1 }, true, "01:00:00:00" },
        // Frame 29 does not exist at 25: real time 3599.9667 s instead.
        { { .minutes = 59, .seconds = 59, .frames = 29 }, true, "00:59:59:24" },
        { { .seconds = 1, .frames = 15 }, true, "00:00:01:15" },
        { { .seconds = 1, .frames = 15 }, false, "00:00:01:12" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startAt25);
        auto domain = domainAt(FrameRate::_30);
        domain.convertStartTimecode(domain.formNewTimecode(c.start, Validation::clamping), false);
        domain.updateFrameRate(FrameRate::_25, c.preservingValues, true);
        ASSERT_TRUE(domain.startTimecode());
        EXPECT_EQ(domain.startTimecode()->stringValue(), c.startAt25);
        EXPECT_EQ(domain.startTimecode()->properties(), domain.properties());
        EXPECT_FALSE(domain.masterTimecode() < *domain.startTimecode());
    }

    auto domain = domainAt(FrameRate::_30);
    domain.updateMasterTimecode(5, false);
    auto before = domain.masterTimecode();
    domain.updateFrameRate(FrameRate::_30, true, true);
    EXPECT_EQ(domain.masterTimecode(), before);
    EXPECT_EQ(domain.frameRate(), FrameRate::_30);
}

// A negative offset keeps its magnitude with a minus sign. Measured from the one-hour start, -90 s
// lands at 00:58:30:00 with no sign. Text is checked against 25 fps, so frame 25 throws. Thirty
// frames wrap to 1 s and 5 frames, or clamp to 24. From 30 fps, 2 s and 15 frames is 2.5 s, giving
// frame 12 when converted and frame 15 when the label is preserved.
TEST(TimecodeDomain, MakesTimecodesInItsOwnSettings)
{
    auto domain = domainAt(FrameRate::_25);
    auto signedOffset = domain.formNewSignedTimecode(-90, false);
    EXPECT_EQ(signedOffset.sign, SignedTimecode::Sign::minus);
    EXPECT_EQ(signedOffset.timecode.stringValue(), "00:01:30:00");
    EXPECT_EQ(signedOffset.stringValue(), "-00:01:30:00");

    domain.convertStartTimecode(domain.formNewTimecode({ .hours = 1 }, Validation::clamping), false);
    auto fromStart = domain.formNewSignedTimecode(-90, true);
    EXPECT_EQ(fromStart.stringValue(), "00:58:30:00");
    EXPECT_EQ(domain.formNewSignedTimecode(-90, false).stringValue(), "-00:01:30:00");

    EXPECT_EQ(domain.formNewTimecode("00:00:01:24").stringValue(), "00:00:01:24");
    EXPECT_THROW(domain.formNewTimecode("00:00:01:25"), timecode::TimecodeError);
    EXPECT_EQ(domain.formNewTimecode({ .frames = 30 }, Validation::wrapping).stringValue(), "00:00:01:05");
    EXPECT_EQ(domain.formNewTimecode({ .frames = 30 }, Validation::clamping).stringValue(), "00:00:00:24");

    // The same settings keep the label; other settings keep the real time.
    auto at30 = Timecode::fromComponents({ .seconds = 2, .frames = 15 }, defaultTimecodeProperties(FrameRate::_30));
    EXPECT_EQ(domain.formNewTimecodeConvertingFrom(at30, Validation::clamping).stringValue(), "00:00:02:12");
    EXPECT_EQ(domain.formNewTimecodePreservingValuesFrom(at30, Validation::clamping).stringValue(), "00:00:02:15");
}
