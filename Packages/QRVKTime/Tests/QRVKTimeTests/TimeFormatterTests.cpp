/*
 * Checks TimeFormatter, which holds a primary domain together with a real-time domain and a
 * timecode domain that it keeps in step. Elapsed-time and position updates move both, the timecode
 * master shown as start plus elapsed and the real time as seconds since the start. The start,
 * frame rate and primary domain can change after that, and the tests show which of the two values
 * each change keeps.
 */
#include "QRVKTime/TimeFormatter.hpp"

#include <gtest/gtest.h>

using namespace QRVKTime;

namespace {

// A formatter at `rate` whose start is one hour.
TimeFormatter startingAtOneHour(TimeDomain domain, FrameRate rate = FrameRate::_24)
{
    // With the rate set first, the start of 3600 s is labelled 01:00:00:00 at that rate.
    TimeFormatter formatter(domain);
    formatter.updateFrameRate(rate, false);
    formatter.updateStart(3600.0);
    return formatter;
}

} // namespace

// The musical domain has no text of its own here, even when given seconds, and the timecode domain
// starts at 24 fps.
TEST(TimeFormatter, NewFormatterShowsZeroInItsDomain)
{
    EXPECT_EQ(TimeFormatter(TimeDomain::realTime).primaryString(), "00:00.000");
    EXPECT_EQ(TimeFormatter(TimeDomain::timecode).primaryString(), "00:00:00:00");
    EXPECT_EQ(TimeFormatter(TimeDomain::musical).primaryString(), "");
    EXPECT_EQ(TimeFormatter(TimeDomain::musical).primaryString(12), "");
    EXPECT_EQ(TimeFormatter(TimeDomain::timecode).timecode().frameRate(), FrameRate::_24);
}

// Elapsed 10 s shows as start plus 10 s. Positions are absolute: 5 s lies before the one-hour
// start and clamps to it. 3661.5 s is 61.5 s after the start, and 0.5 × 24 = frame 12.
TEST(TimeFormatter, PositionsKeepBothFormsInStepAfterTheStart)
{
    auto formatter = startingAtOneHour(TimeDomain::timecode);
    formatter.updateElapsedTime(10);
    EXPECT_EQ(formatter.primaryString(), "01:00:10:00");
    EXPECT_EQ(formatter.realTime().masterSeconds(), 10);

    formatter.updatePosition(5.0); // absolute, before the start
    EXPECT_EQ(formatter.primaryString(), "01:00:00:00");
    EXPECT_EQ(formatter.realTime().masterSeconds(), 0);

    formatter.updatePosition(3661.5);
    EXPECT_EQ(formatter.primaryString(), "01:01:01:12");
    EXPECT_DOUBLE_EQ(formatter.realTime().masterSeconds(), 61.5);

    auto early = formatter.timecode().formNewTimecode({ .minutes = 30 }, Validation::clamping);
    formatter.updatePosition(early);
    EXPECT_EQ(formatter.timecode().masterTimecode(), *formatter.timecode().startTimecode());
    EXPECT_EQ(formatter.realTime().masterSeconds(), 0);

    // A position in other settings lands at its real time.
    auto at25 = Timecode::fromComponents(
        { .hours = 1, .seconds = 2, .frames = 5 }, defaultTimecodeProperties(FrameRate::_25));
    // 01:00:02:05 at 25 fps is 2.2 s after the hour; at 24 fps that is 0.2 × 24 = 4.8, cut to
    // frame 4.
    formatter.updatePosition(at25);
    EXPECT_EQ(formatter.primaryString(), "01:00:02:04");
    EXPECT_DOUBLE_EQ(formatter.realTime().masterSeconds(), 2.2);

    formatter.setPrimaryDomain(TimeDomain::realTime);
    EXPECT_EQ(formatter.primaryString(), "00:02.200");

    // Elapsed time before the start floors at zero, not at the start.
    formatter.updateElapsedTime(-7200);
    EXPECT_TRUE(formatter.timecode().masterTimecode().frameCount().isZero());
    EXPECT_EQ(formatter.realTime().masterSeconds(), -7200);
}

// Moving the start puts the master on the new start (02:00:00:00, not 02:00:30:00) while the
// real-time seconds stay 30. Clearing the start leaves the master where it was.
TEST(TimeFormatter, MovingTheStartPullsTheMasterButNotTheElapsedSeconds)
{
    auto formatter = startingAtOneHour(TimeDomain::timecode);
    formatter.updateElapsedTime(30);
    formatter.updateStart(7200.0);
    EXPECT_EQ(formatter.primaryString(), "02:00:00:00");
    EXPECT_EQ(formatter.realTime().masterSeconds(), 30);

    formatter.updateStartTimecode(Timecode::fromComponents({ .hours = 3 }, defaultTimecodeProperties(FrameRate::_24)));
    EXPECT_EQ(formatter.primaryString(), "03:00:00:00");
    formatter.updateStartTimecode(std::nullopt);
    EXPECT_EQ(formatter.timecode().startTimecode(), std::nullopt);
    EXPECT_EQ(formatter.primaryString(), "03:00:00:00");
    formatter.updateStart(std::nullopt);
    EXPECT_EQ(formatter.timecode().startTimecode(), std::nullopt);
}

// From 30 to 25 fps the 12.5 s elapsed is kept, and 0.5 × 25 = 12.5 shows as frame 12. The start
// keeps its 01:00:00:00 label.
TEST(TimeFormatter, FrameRateChangeKeepsTheElapsedTime)
{
    auto formatter = startingAtOneHour(TimeDomain::timecode, FrameRate::_30);
    formatter.updateElapsedTime(12.5);
    formatter.updateFrameRate(FrameRate::_25, true);
    EXPECT_EQ(formatter.realTime().masterSeconds(), 12.5);
    EXPECT_EQ(formatter.timecode().frameRate(), FrameRate::_25);
    EXPECT_EQ(formatter.primaryString(), "01:00:12:12");
    EXPECT_EQ(formatter.timecode().startTimecode()->stringValue(), "01:00:00:00");

    // Asking for the rate it already has leaves the master and the timecode second as they were.
    auto before = formatter;
    formatter.timecode().updateMasterTimecode(100, false);
    auto moved = formatter.timecode().masterTimecode();
    formatter.updateFrameRate(FrameRate::_25, true);
    EXPECT_EQ(formatter.timecode().masterTimecode(), moved);
    EXPECT_EQ(formatter.timecode().timecodeSecond(), before.timecode().timecodeSecond());
}

// primaryString(seconds) drops the milliseconds in the real-time domain. In the timecode domain it
// treats the seconds as absolute, so 75.5 s at 24 fps gives 00:01:15:12 with no start added.
TEST(TimeFormatter, PrimaryStringOfSecondsHasNoMilliseconds)
{
    TimeFormatter formatter(TimeDomain::realTime);
    formatter.updateElapsedTime(75.5);
    EXPECT_EQ(formatter.primaryString(), "01:15.500");
    EXPECT_EQ(formatter.primaryString(75.5), "01:15");

    auto timecodes = startingAtOneHour(TimeDomain::timecode);
    EXPECT_EQ(timecodes.primaryString(75.5), "00:01:15:12"); // absolute: the start is not added
}
