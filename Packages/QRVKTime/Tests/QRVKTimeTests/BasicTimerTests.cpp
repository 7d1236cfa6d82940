/*
 * Tests the repeating timer that BasicTimer::make builds. Each test wires a shared TickLog into
 * the timer through handlerFor, drives the timer with resume, suspend, setTimeInterval and
 * dispose, and then watches the log with waitUntil or letTimePass. The checks cover which thread
 * ticks run on, that a doubled resume adds no second schedule, ticking inside a nested run loop,
 * what dispose leaves behind, and when a new interval takes effect. The log is held by shared_ptr,
 * so its use_count shows whether the timer still keeps the handler.
 */
#include "QRVKTime/Utilities/Timers/BasicTimer.hpp"

#include "TimerTestSupport.hpp"

#include "Platform/Dispatch/RunLoop.hpp"

#include <gtest/gtest.h>

using namespace QRVKTime;
using namespace QRVKTime::test;

namespace {

// The bounds below scale with this interval: for example, six ticks may come no sooner than 6 ×
// 0.02 = 0.12 s after resume, minus one millisecond of slack.
constexpr double kInterval = 0.02;

} // namespace

TEST(BasicTimer, TicksOnTheMainThreadFromOneRunLoopTimerEvenWhenResumedTwice)
{
    auto timer = BasicTimer::make(kInterval, 10);
    auto log = std::make_shared<TickLog>();
    timer->setEventHandler(handlerFor(log));
    // The time is taken before resume, so the gap to the sixth tick can only be larger than the
    // timer's real spacing, which keeps the lower bound fair.
    auto resumed = Clock::now();
    timer->resume();
    timer->resume();
    ASSERT_TRUE(waitUntil([&] { return log->count >= 6; }));
    auto times = log->snapshot();
    // Suspend is called right after the sixth tick is seen, and the count below must stay at
    // exactly 6, so no tick may slip in after suspend.
    timer->suspend();
    // Every tick counted so far must have run on the main thread.
    EXPECT_EQ(log->onMainThread, log->count.load());
    // Two run-loop timers would tick twice per interval.
    EXPECT_GE(secondsBetween(resumed, times[5]), 6 * kInterval - 0.001);

    // Two quiet intervals after suspend: if the count is still 6, no run-loop timer survived the
    // suspend.
    letTimePass(2 * kInterval);
    EXPECT_EQ(log->count, 6);
}

TEST(BasicTimer, KeepsTickingInANestedLoop)
{
    auto timer = BasicTimer::make(kInterval, 0);
    auto log = std::make_shared<TickLog>();
    timer->setEventHandler(handlerFor(log));
    timer->resume();
    // This flag becomes true only when the nested runUntil saw three ticks within its 5 s limit,
    // so ticks had to reach the handler while the main queue was blocked in that block.
    bool nestedSawTicks = false;
    // A block of the main queue that runs a loop of its own, as a menu or a modal session does.
    platform::DispatchQueue::main()->async(
        [&] { nestedSawTicks = platform::RunLoop::main().runUntil([&] { return log->count >= 3; }, 5.0); });
    EXPECT_TRUE(waitUntil([&] { return nestedSawTicks; }));
    timer->dispose();
}

TEST(BasicTimer, DisposeWhileResumedStopsTicksDropsTheHandlerAndKeepsTheState)
{
    auto timer = BasicTimer::make(kInterval, 0);
    auto log = std::make_shared<TickLog>();
    timer->setEventHandler(handlerFor(log));
    timer->resume();
    ASSERT_TRUE(waitUntil([&] { return log->count >= 1; }));
    // Dispose here runs on a timer that is still resumed. The checks that follow show the state
    // stays resumed, the handler is cleared, and a later resume brings no more ticks.
    timer->dispose();
    EXPECT_EQ(timer->state(), TimerState::resumed);
    EXPECT_FALSE(timer->eventHandler());
    timer->resume();
    int ticks = log->count;
    letTimePass(4 * kInterval);
    EXPECT_EQ(log->count, ticks);
    // A use_count of 1 means the timer let go of its copy of the handler, and with it the log it
    // captured.
    EXPECT_EQ(log.use_count(), 1);
}

TEST(BasicTimer, AResumedTimerLetGoByItsOwnerKeepsTickingUntilDisposed)
{
    auto log = std::make_shared<TickLog>();
    // A weak pointer, so that the handler's capture does not itself keep the timer alive.
    std::weak_ptr<BasicTimer> weak;
    {
        auto timer = BasicTimer::make(kInterval, 0);
        weak = timer;
        timer->setEventHandler([log, weak] {
            log->tick();
            if (log->count == 3)
                if (auto self = weak.lock())
                    self->dispose();
        });
        // Once this block ends, the test holds no strong reference, yet ticks still have to come
        // for the wait below to pass.
        timer->resume();
    }
    ASSERT_TRUE(waitUntil([&] { return log->count >= 3; }));
    // Disposed from its own tick: the run loop lets go of it and it goes away.
    EXPECT_TRUE(waitUntil([&] { return weak.expired(); }));
    letTimePass(3 * kInterval);
    EXPECT_EQ(log->count, 3);
}

TEST(BasicTimer, ANewIntervalTakesEffectAtTheNextResume)
{
    auto timer = BasicTimer::make(kInterval, 0);
    auto log = std::make_shared<TickLog>();
    timer->setEventHandler(handlerFor(log));
    // Suspending a timer that was never resumed leaves it suspended and has no other visible
    // effect.
    timer->suspend(); // never resumed: nothing changes
    EXPECT_EQ(timer->state(), TimerState::suspended);
    timer->resume();
    // The new interval is set while the timer runs. Ticks still come at 0.02 s, since two of them
    // arrive within the waitUntil limit.
    timer->setTimeInterval(10);
    ASSERT_TRUE(waitUntil([&] { return log->count >= 2; }));
    // Only this suspend and resume switch the timer to 10 s, so no tick may arrive in the
    // following 0.06 s.
    timer->suspend();
    timer->resume();
    letTimePass(3 * kInterval);
    EXPECT_EQ(log->count, 2);
    EXPECT_EQ(timer->timerType(), TimerFactory::TimerType::basic(10, 0));
    timer->dispose();
}
