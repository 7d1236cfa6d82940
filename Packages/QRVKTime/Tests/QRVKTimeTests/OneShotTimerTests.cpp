/*
 * Tests OneShotTimer. Each resume schedules one tick after the interval, on a thread other than
 * the main one, and each resume restarts the countdown. Suspend, dispose or release before the
 * tick cancels it, and a pending tick uses the handler it was scheduled with. The timing tests run
 * in rounds: a round in which overran shows the machine stalled for a whole interval is retried,
 * and after kRounds of these the test fails.
 */
#include "QRVKTime/Utilities/Timers/OneShotTimer.hpp"

#include "TimerTestSupport.hpp"

#include <gtest/gtest.h>

using namespace QRVKTime;
using namespace QRVKTime::test;
using platform::DispatchQoS;

namespace {

// Long enough that a loaded machine does not overshoot the short waits between resumes.
constexpr double kInterval = 0.2;

std::shared_ptr<OneShotTimer> makeTimer()
{
    return OneShotTimer::make(kInterval, DispatchQoS::default_());
}

// Whether a whole interval has passed since `start`: a machine that stalled that long may rightly
// have seen the tick, so the round shows nothing and runs again.
bool overran(Clock::time_point start)
{
    // The check is against the whole interval because any stall that long may have let the tick
    // through, which the round could not tell apart from a fault.
    return secondsBetween(start, Clock::now()) >= kInterval;
}

constexpr int kRounds = 10;

} // namespace

TEST(OneShotTimer, EachResumeRestartsTheCountdownAndOnlyOneTickComes)
{
    // The loop ends only by break after a clean round or by the ASSERT once kRounds is reached.
    for (int round = 0;; ++round) {
        ASSERT_LT(round, kRounds) << "every round stalled past the interval";
        auto timer = makeTimer();
        auto log = std::make_shared<TickLog>();
        timer->setEventHandler(handlerFor(log));
        auto firstResume = Clock::now();
        timer->resume();
        // The second resume comes 0.05 s in, so the tick must wait a full 0.2 s from that resume,
        // not from the first.
        letTimePass(0.25 * kInterval);
        auto lastResume = Clock::now();
        timer->resume();
        // This is checked after the second resume, because a stall before it would have let the
        // first countdown finish.
        if (overran(firstResume))
            continue;
        ASSERT_TRUE(waitUntil([&] { return log->count >= 1; }));
        EXPECT_GE(secondsBetween(lastResume, log->snapshot().front()), kInterval);
        EXPECT_EQ(log->onMainThread, 0);
        letTimePass(2 * kInterval);
        // Two more intervals pass, and still only the one tick has come, so the first countdown
        // was replaced rather than kept alongside.
        EXPECT_EQ(log->count, 1);
        // It stays resumed after its tick and ticks again only when resumed again.
        EXPECT_EQ(timer->state(), TimerState::resumed);
        timer->resume();
        EXPECT_TRUE(waitUntil([&] { return log->count == 2; }));
        break;
    }
}

TEST(OneShotTimer, WithoutAHandlerResumeSchedulesNothingUntilOneIsAssigned)
{
    auto timer = makeTimer();
    // Resuming with no handler schedules nothing, and setting a handler afterwards does not
    // schedule a tick either. Only the next resume does.
    timer->resume();
    EXPECT_EQ(timer->state(), TimerState::resumed);
    auto log = std::make_shared<TickLog>();
    timer->setEventHandler(handlerFor(log));
    letTimePass(2 * kInterval);
    EXPECT_EQ(log->count, 0);
    timer->resume();
    EXPECT_TRUE(waitUntil([&] { return log->count == 1; }));
}

TEST(OneShotTimer, SuspendDisposeOrReleaseBeforeTheTickCancelsIt)
{
    enum class Ending { suspend, dispose, release };
    for (auto ending : { Ending::suspend, Ending::dispose, Ending::release }) {
        SCOPED_TRACE(static_cast<int>(ending));
        for (int round = 0;; ++round) {
            ASSERT_LT(round, kRounds) << "every round stalled past the interval";
            auto timer = makeTimer();
            auto log = std::make_shared<TickLog>();
            timer->setEventHandler(handlerFor(log));
            auto resumed = Clock::now();
            timer->resume();
            // The ending happens halfway through the countdown.
            letTimePass(0.5 * kInterval);
            switch (ending) {
            case Ending::suspend:
                timer->suspend();
                break;
            case Ending::dispose:
                timer->dispose();
                break;
            case Ending::release:
                timer.reset();
                break;
            }
            if (overran(resumed))
                continue;
            // After a release the pointer is empty, so only suspend and dispose reach the state
            // check.
            if (timer) {
                EXPECT_EQ(timer->state(), TimerState::suspended);
            }
            if (ending == Ending::dispose) {
                EXPECT_FALSE(timer->eventHandler());
            }
            letTimePass(2 * kInterval);
            // No tick may come in the two intervals that follow, whichever way the timer was
            // ended.
            EXPECT_EQ(log->count, 0);
            break;
        }
    }
}

TEST(OneShotTimer, APendingTickCallsTheHandlerItWasScheduledWith)
{
    auto timer = makeTimer();
    auto first = std::make_shared<TickLog>();
    auto second = std::make_shared<TickLog>();
    timer->setEventHandler(handlerFor(first));
    timer->resume();
    // The new handler is set while a tick is pending. That tick still calls the first handler, and
    // only the next resume uses the second one.
    timer->setEventHandler(handlerFor(second));
    ASSERT_TRUE(waitUntil([&] { return first->count == 1; }));
    EXPECT_EQ(second->count, 0);
    timer->resume();
    ASSERT_TRUE(waitUntil([&] { return second->count == 1; }));
    EXPECT_EQ(first->count, 1);
}
