/*
 * Exercises the transport clock against a hand-driven host clock and timer. The tests check the
 * reported positions, the order of state events, delayed resumes and the clock's teardown; the
 * last test uses the real display-link timer on the main loop.
 */
#include "MUVTime/Definitions/LegacyTransportTimer.hpp"

#include "QRVKTime/Testing/ManualTransportClock.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace MUVTime;
using namespace QRVKTime::testing;
using QRVKTime::TransportTimerEvent;
using State = QRVKTime::TransportTimerPlayState;

namespace {

// The handler captures this, so a Fixture must stay where it was built; take returns the events so
// far and clears them.
struct Fixture {
    std::shared_ptr<ManualTransportClock> time = ManualTransportClock::make();
    std::shared_ptr<ManualTimer> timer = std::make_shared<ManualTimer>();
    std::vector<TransportTimerEvent> events;
    std::shared_ptr<LegacyTransportTimer> clock = LegacyTransportTimer::make(
        [this](const TransportTimerEvent& event) { events.push_back(event); }, timer, time->environment());

    std::vector<TransportTimerEvent> take() { return std::exchange(events, {}); }
};

TransportTimerEvent state(State playState)
{
    return TransportTimerEvent::state(playState);
}

} // namespace

TEST(LegacyTransportTimer, ReportsThePositionFromTheStartAndContinuesFromItAfterAStop)
{
    Fixture f;
    auto h = f.time->hostTime();
    f.clock->start(5.0, h);
    EXPECT_EQ(f.clock->lastStoredHostTime(), h);
    f.time->advance(2);
    f.timer->tick();
    // Started at 5 and ticked 2 s later: 7.
    EXPECT_NEAR(f.clock->position(), 7, 1e-6);
    EXPECT_THAT(f.take(), ::testing::ElementsAre(state(State::start), TransportTimerEvent::time(f.clock->position())));

    f.clock->stop();
    f.time->advance(10);
    // The 10 s while stopped are not counted: start() continues from the stored 7, and 1 s later
    // gives 8.
    f.clock->start();
    f.time->advance(1);
    f.timer->tick();
    EXPECT_NEAR(f.clock->position(), 8, 1e-6);
}

TEST(LegacyTransportTimer, ASecondStartIsRefusedAndChangesNothing)
{
    Fixture f;
    f.clock->start(1.0, f.time->hostTime());
    auto startTime = f.clock->startTime();
    auto stored = f.clock->lastStoredHostTime();
    f.time->advance(3);
    platform::test::LogCapture log;
    f.clock->start(9.0);
    EXPECT_TRUE(log.contains("Transport is already playing"));
    EXPECT_EQ(f.clock->startTime(), startTime);
    EXPECT_EQ(f.clock->lastStoredHostTime(), stored);
}

TEST(LegacyTransportTimer, PauseReportsStopThenPauseAndAStartClearsThePause)
{
    Fixture f;
    // Pausing a clock that is not running sends nothing.
    f.clock->pause();
    EXPECT_TRUE(f.take().empty());
    f.clock->start(0.0);
    f.take();
    f.clock->pause();
    EXPECT_THAT(f.take(), ::testing::ElementsAre(state(State::stop), state(State::pause)));
    EXPECT_TRUE(f.clock->isPaused());
    f.clock->start();
    EXPECT_FALSE(f.clock->isPaused());
}

TEST(LegacyTransportTimer, ResumesWaitAtLeastATenthOnlyTheNewestStaysPendingAndZeroRestartsAtOnce)
{
    Fixture f;
    f.clock->resume(1);
    EXPECT_TRUE(f.time->pending().empty()) << "not paused";

    f.clock->start(0.0);
    f.time->advance(2);
    f.timer->tick();
    f.clock->pause();
    f.take();
    // The second resume cancels the first, and its 0.05 s is raised to 0.1.
    f.clock->resume(1);
    f.clock->resume(0.05);
    ASSERT_EQ(f.time->pending().size(), 1u);
    EXPECT_DOUBLE_EQ(f.time->pending()[0].delay, 0.1);
    f.time->advance(0.1);
    EXPECT_THAT(f.take(), ::testing::ElementsAre(state(State::start), state(State::resume)));
    EXPECT_TRUE(f.clock->isRunning());
    f.time->advance(1);
    f.timer->tick();
    // The position was 2 at the pause, and 1 s after the resume it is 3.
    EXPECT_NEAR(f.clock->position(), 3, 1e-6);

    f.clock->pause();
    f.take();
    // A delay of 0 restarts within the call.
    f.clock->resume(0);
    EXPECT_THAT(f.take(), ::testing::ElementsAre(state(State::start), state(State::resume)));
    EXPECT_TRUE(f.clock->isRunning());
    EXPECT_FALSE(f.clock->isPaused());
}

TEST(LegacyTransportTimer, TheClockGoesWithItsOwnerAndTakesItsTimerAndPendingResumeAlong)
{
    auto time = ManualTransportClock::make();
    auto timer = std::make_shared<ManualTimer>();
    int events = 0;
    std::weak_ptr<LegacyTransportTimer> weak;
    {
        auto clock
            = LegacyTransportTimer::make([&](const TransportTimerEvent&) { ++events; }, timer, time->environment());
        weak = clock;
        clock->start(0.0);
        clock->pause();
        clock->resume(0.5);
        // Events from setting up are cleared, so any later count would come from the cancelled
        // resume.
        events = 0;
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(timer->disposed);
    // The resume was due at 0.5 s; advancing past it sends nothing.
    time->advance(1);
    EXPECT_EQ(events, 0);
}

TEST(LegacyTransportTimer, TicksFromTheDisplayOnTheMainThread)
{
    int ticks = 0;
    bool offMain = false;
    auto clock = LegacyTransportTimer::make([&](const TransportTimerEvent& event) {
        if (event.kind() == TransportTimerEvent::Kind::time) {
            ++ticks;
            offMain = offMain || !platform::isMainThread();
        }
    });
    // Expects the display link's interval to be near 1/60 s.
    EXPECT_NEAR(clock->fps(), 60, 0.5);
    clock->start(2.0);
    // Spins the main loop until three ticks arrive; each tick must come on the main thread.
    EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return ticks >= 3; }));
    clock->stop();
    EXPECT_FALSE(offMain);
    // The position has moved on from the start at 2.
    EXPECT_GT(clock->position(), 2.0);
}
