/*
 * Drives TransportTimer from a hand-ticked ManualTimer and a ManualTransportClock, so positions,
 * pending resumes and events follow only what each test advances. The fixture records every event,
 * and take() hands back and clears them so that each step checks only its own output. The tests
 * cover several behaviours: positions counted from the start's host time, a clamp for very large
 * positions, the event order for pause, a repeated start, resumes with and without a delay,
 * cleanup on dispose, and the display-link clock made from a screen.
 */
#include "QRVKTime/Testing/ManualTransportClock.hpp"
#include "QRVKTime/Utilities/Timers/Transport/TransportTimer.hpp"

#include "Platform/AppKit/Screen.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace QRVKTime;
using namespace QRVKTime::testing;
using State = TransportTimerPlayState;

namespace {

// A clock on a hand-driven timer and host clock, recording every event it sends.
struct Fixture {
    std::shared_ptr<ManualTransportClock> time = ManualTransportClock::make();
    std::shared_ptr<ManualTimer> timer = std::make_shared<ManualTimer>();
    std::shared_ptr<TransportTimer> clock = TransportTimer::make(timer, time->environment());
    std::vector<TransportTimerEvent> events;

    Fixture()
    {
        // The handler holds a raw pointer to the fixture. The destructor disposes the clock before
        // the events vector is destroyed.
        clock->setEventHandler([this](const TransportTimerEvent& event) { events.push_back(event); });
    }
    ~Fixture() { clock->dispose(); }

    // Returns the events so far and leaves the list empty.
    std::vector<TransportTimerEvent> take() { return std::exchange(events, {}); }
};

TransportTimerEvent state(State playState)
{
    return TransportTimerEvent::state(playState);
}

} // namespace

TEST(TransportTimer, PositionsCountFromTheStartOnTheHostClock)
{
    // Each case traces a position: starting at 12.5 with 2 s elapsed reads 14.5, and starting at 0
    // with a start stamped 1 s ago reads 1.0 with no time passing.
    struct Case {
        double position;
        double hostTimeAgo; // the start's host time, before now
        double elapsed; // host time that passes before the tick
        double expected;
    };
    const Case cases[] = {
        { 12.5, 0, 2, 14.5 },
        { 0, 1, 0, 1.0 },
        { 35999, 0, 0.5, 35999.5 },
    };
    for (auto& c : cases) {
        Fixture f;
        // The start's host time is set back by hostTimeAgo seconds, so that earlier time already
        // counts toward the position at the first tick.
        f.clock->start(c.position, f.time->hostTime(f.time->seconds() - c.hostTimeAgo));
        f.time->advance(c.elapsed);
        f.timer->tick();
        EXPECT_NEAR(f.clock->currentTime(), c.expected, 1e-6) << c.position;
        // Exactly two events: the start state, then a time event carrying the same position that
        // currentTime reports.
        ASSERT_EQ(f.events.size(), 2u);
        EXPECT_EQ(f.events[0], state(State::start));
        EXPECT_NEAR(f.events[1].seconds(), c.expected, 1e-6);
    }
}

TEST(TransportTimer, PositionsBeyondTheHostTimeShiftAreHeldInsteadOfWrapping)
{
    Fixture f;
    // A position of 1e12 seconds cannot be carried through the host-time shift. It is held at the
    // offset plus the host clock's current seconds, checked to within a millisecond.
    f.clock->start(1e12);
    f.timer->tick();
    auto limit = transportHostTimeOffsetSeconds + f.time->seconds();
    EXPECT_NEAR(f.clock->currentTime(), limit, 1e-3);
}

TEST(TransportTimer, PauseStopsThenPausesAndDoesNothingOnAStoppedClock)
{
    Fixture f;
    // Pausing or stopping a clock that was never started sends nothing.
    f.clock->pause();
    f.clock->stop();
    EXPECT_TRUE(f.take().empty());

    f.clock->start(3);
    f.take();
    f.clock->pause();
    // Pausing a running clock sends stop and then pause, in that order, and leaves it paused but
    // not running.
    EXPECT_THAT(f.take(), ::testing::ElementsAre(state(State::stop), state(State::pause)));
    EXPECT_TRUE(f.clock->isPaused());
    EXPECT_FALSE(f.clock->isRunning());
}

TEST(TransportTimer, StartingARunningClockLogsAndSendsNothing)
{
    Fixture f;
    f.clock->start(1);
    f.take();
    platform::test::LogCapture log;
    // A second start only logs. It sends no event, and the timer has still been resumed just once.
    f.clock->start(5);
    EXPECT_TRUE(log.contains("Transport is already running"));
    EXPECT_TRUE(f.take().empty());
    EXPECT_EQ(f.timer->resumes, 1);
}

TEST(TransportTimer, AnImmediateResumeRestartsTheClock)
{
    Fixture f;
    f.clock->start(4);
    f.time->advance(1);
    f.timer->tick();
    f.clock->pause();
    f.take();
    // A delay of zero, a negative delay and NaN all resume at once. Each sends start then resume
    // and leaves no delayed work pending.
    for (double delay : { 0.0, -1.0, std::nan("") }) {
        f.clock->resume(delay);
        EXPECT_FALSE(f.clock->isPaused());
        EXPECT_TRUE(f.clock->isRunning());
        EXPECT_THAT(f.take(), ::testing::ElementsAre(state(State::start), state(State::resume)));
        f.clock->pause();
        f.take();
    }
    EXPECT_TRUE(f.time->pending().empty());
}

TEST(TransportTimer, ADelayedResumeWaitsAtLeastATenthAndRunsFromThePausedPosition)
{
    Fixture f;
    f.clock->start(2);
    f.time->advance(3);
    f.timer->tick();
    f.clock->pause();
    f.take();
    // A position written while paused is where the clock goes on from.
    f.clock->setCurrentTime(7);
    // A 0.05 s delay is raised to the 0.1 s minimum.
    f.clock->resume(0.05);
    ASSERT_EQ(f.time->pending().size(), 1u);
    EXPECT_DOUBLE_EQ(f.time->pending()[0].delay, 0.1);
    EXPECT_TRUE(f.take().empty());

    f.time->advance(0.1);
    EXPECT_THAT(f.take(), ::testing::ElementsAre(state(State::start), state(State::resume)));
    f.time->advance(1);
    f.timer->tick();
    // Going on from the written position 7 and advancing 1 s reads 8, not the 5 reached before the
    // pause.
    EXPECT_NEAR(f.clock->currentTime(), 8, 1e-6);
}

TEST(TransportTimer, ANewerDelayedResumeReplacesThePendingOne)
{
    Fixture f;
    f.clock->start(0);
    f.clock->pause();
    f.take();
    f.clock->resume(1);
    f.time->advance(0.5);
    f.clock->resume(1);
    // The first resume, asked at 0 with a 1 s delay, would be due at 1.0. The second, asked at
    // 0.5, moves it to 1.5, so at 1.1 nothing has fired yet.
    f.time->advance(0.6);
    EXPECT_TRUE(f.take().empty()) << "the first resume was due now";
    f.time->advance(0.4);
    EXPECT_THAT(f.take(), ::testing::ElementsAre(state(State::start), state(State::resume)));
    // Two timer resumes: one for the start and one for the single resume that fired.
    EXPECT_EQ(f.timer->resumes, 2);
}

TEST(TransportTimer, DisposeCancelsAPendingResumeAndLetsTheClockGo)
{
    std::weak_ptr<TransportTimer> weak;
    auto time = ManualTransportClock::make();
    auto timer = std::make_shared<ManualTimer>();
    int events = 0;
    {
        auto clock = TransportTimer::make(timer, time->environment());
        weak = clock;
        clock->setEventHandler([&](const TransportTimerEvent&) { ++events; });
        clock->start(0);
        clock->pause();
        clock->resume(0.5);
        // Drops the events from start and pause, so that only events after dispose are counted.
        events = 0;
        clock->dispose();
        time->advance(1);
        EXPECT_TRUE(clock->isPaused());
        EXPECT_EQ(timer->state(), TimerState::suspended);
    }
    // After the scope ends, the timer has been disposed and nothing else holds the clock.
    EXPECT_TRUE(timer->disposed);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(events, 0);
}

TEST(TransportTimer, AScreenIsRequired)
{
    try {
        // A null screen makes construction throw a platform::Error with code 1.
        TransportTimer::make(std::shared_ptr<platform::Screen>());
        FAIL();
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.localizedDescription(), "Failed to get NSScreen for display link");
        EXPECT_EQ(error.code(), 1);
    }
}

TEST(TransportTimer, ClockOnTheMainScreenCountsAtItsRefreshRate)
{
    auto clock = TransportTimer::make(platform::Screen::main());
    // Depends on the test machine's main display refreshing near 60 Hz.
    EXPECT_NEAR(clock->fps(), 60, 0.5);
    clock->dispose();
}
