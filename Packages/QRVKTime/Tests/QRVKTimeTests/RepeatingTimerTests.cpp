#include "QRVKTime/Utilities/Timers/RepeatingTimer.hpp"
#include "QRVKTime/Utilities/Timers/TimerFactory.hpp"

#include "TimerTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

using namespace QRVKTime;
using namespace QRVKTime::test;
using platform::DispatchQoS;

namespace {

constexpr double kInterval = 0.02;

std::shared_ptr<RepeatingTimer> makeTimer(double interval = kInterval)
{
    return RepeatingTimer::make(interval, DispatchQoS::default_(), 0);
}

} // namespace

TEST(RepeatingTimer, TicksOffTheMainThreadNoSoonerThanOneIntervalAndNeverFasterThanTheInterval)
{
    // The panel's floor: one frame at 60 frames per second.
    const double interval = TimerFactory::fps60();
    auto timer = makeTimer(interval);
    auto log = std::make_shared<TickLog>();
    auto assigned = Clock::now();
    timer->setEventHandler(handlerFor(log));
    timer->resume();
    ASSERT_TRUE(waitUntil([&] { return log->count >= 12; }));
    auto times = log->snapshot();
    timer->suspend();

    EXPECT_GE(secondsBetween(assigned, times.front()), interval);
    // However the ticks are spread, n ticks need at least n - 1 intervals after the first deadline.
    EXPECT_GE(secondsBetween(assigned, times.back()), interval * static_cast<double>(times.size()) - 0.001);
    EXPECT_EQ(log->onMainThread, 0);
}

TEST(RepeatingTimer, TicksMissedWhileTheHandlerIsBusyArriveAsOne)
{
    auto timer = makeTimer();
    auto log = std::make_shared<TickLog>();
    // Before the handler is set: that makes the source, whose first deadline is then no earlier
    // than one interval after this.
    auto start = Clock::now();
    timer->setEventHandler([log] {
        log->tick();
        if (log->count == 1) // busy for five intervals
            std::this_thread::sleep_for(std::chrono::duration<double>(5 * kInterval));
    });
    timer->resume();
    ASSERT_TRUE(waitUntil([&] { return log->count >= 4; }));
    auto times = log->snapshot();
    timer->suspend();
    // Without merging, the five missed ticks would all follow the busy one at once.
    EXPECT_GE(secondsBetween(start, times[3]), 7 * kInterval - 0.001);
}

TEST(RepeatingTimer, SuspendHoldsTicksAndResumeDeliversTheHeldOnesAsOneThenContinues)
{
    // Wider than the others: the first tick after resume is timed against it, and a loaded machine
    // may hold a thread back for several tenths of a second.
    constexpr double kInterval = 0.5;
    auto timer = makeTimer(kInterval);
    auto log = std::make_shared<TickLog>();
    timer->setEventHandler(handlerFor(log));
    timer->resume();
    ASSERT_TRUE(waitUntil([&] { return log->count >= 2; }));

    timer->suspend();
    EXPECT_EQ(timer->state(), TimerState::suspended);
    letTimePass(kInterval); // a tick already running finishes
    int held = log->count;
    letTimePass(3 * kInterval);
    EXPECT_EQ(log->count, held);

    auto resumed = Clock::now();
    timer->resume();
    ASSERT_TRUE(
        waitUntil([&] { return log->count >= held + 3 && secondsBetween(resumed, Clock::now()) >= kInterval; }));
    auto times = log->snapshot();
    // The ticks held back come at once, as one: the next tick keeps the interval's phase.
    EXPECT_LT(secondsBetween(resumed, times[held]), kInterval);
    // Within an interval of the resume come the held tick and at most two of the timer's own (one
    // late, the next on its phase); held ticks let out one by one would come as a burst.
    auto soon = std::count_if(times.begin() + held, times.end(),
        [&](Clock::time_point time) { return secondsBetween(resumed, time) < kInterval; });
    EXPECT_LE(soon, 3);
    timer->suspend();
}

TEST(RepeatingTimer, ActsOnlyOnAChangeOfState)
{
    auto timer = makeTimer();
    auto log = std::make_shared<TickLog>();
    timer->setEventHandler(handlerFor(log));
    // Suspending a timer that never ran must not add a suspension that resume() cannot undo.
    timer->suspend();
    timer->suspend();
    timer->resume();
    timer->resume();
    ASSERT_TRUE(waitUntil([&] { return log->count >= 2; }));
    // Two resumes in a row must not leave a count that one suspend cannot stop.
    timer->suspend();
    letTimePass(2 * kInterval);
    int stopped = log->count;
    letTimePass(5 * kInterval);
    EXPECT_EQ(log->count, stopped);
}

TEST(RepeatingTimer, AHandlerGivenAtConstructionTicksLikeOneAssignedLater)
{
    auto log = std::make_shared<TickLog>();
    auto timer = RepeatingTimer::make(kInterval, DispatchQoS::default_(), 0, handlerFor(log));
    EXPECT_TRUE(timer->eventHandler());
    timer->resume();
    EXPECT_TRUE(waitUntil([&] { return log->count >= 3; }));
    timer->suspend();
}

// Made on a queue of the caller's, the timer ticks as that queue's block, at the queue's quality of
// service: state kept on the queue is the handler's without a hop.
TEST(RepeatingTimer, ATimerMadeOnAQueueTicksAsOneOfThatQueuesBlocks)
{
    auto queue = platform::DispatchQueue::make("com.quorvane.test.timerQueue", DispatchQoS::userInitiated());
    auto timer = RepeatingTimer::makeOnQueue(kInterval, 0, queue);
    EXPECT_EQ(timer->timerType(), TimerFactory::TimerType::repeating(kInterval, DispatchQoS::userInitiated(), 0));
    auto log = std::make_shared<TickLog>();
    auto offTheQueue = std::make_shared<std::atomic<int>>(0);
    timer->setEventHandler([log, offTheQueue, queue = std::weak_ptr(queue)] {
        auto strong = queue.lock();
        if (!strong || !strong->isCurrent())
            ++*offTheQueue;
        log->tick();
    });
    timer->resume();
    ASSERT_TRUE(waitUntil([&] { return log->count >= 3; }));
    timer->dispose();
    EXPECT_EQ(*offTheQueue, 0);
    EXPECT_EQ(log->onMainThread, 0);
}

TEST(RepeatingTimer, HandlerReplacedWhileRunningFinishesAndTheNewOneTakesOver)
{
    auto timer = makeTimer();
    std::mutex mutex;
    std::condition_variable changed;
    bool firstRunning = false;
    bool released = false;
    auto first = std::make_shared<TickLog>();
    auto second = std::make_shared<TickLog>();
    auto captured = std::make_shared<std::string>("still here");

    timer->setEventHandler([&, first, captured] {
        std::unique_lock lock(mutex);
        firstRunning = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        // The handler was replaced meanwhile: its own captures must still be alive.
        EXPECT_EQ(*captured, "still here");
        first->tick();
    });
    timer->resume();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return firstRunning; }));
    }
    timer->setEventHandler(handlerFor(second));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();

    ASSERT_TRUE(waitUntil([&] { return second->count >= 2; }));
    EXPECT_EQ(first->count, 1);
    // Once it returned, nothing holds the replaced handler any more.
    EXPECT_TRUE(waitUntil([&] { return captured.use_count() == 1; }));

    // An absent handler leaves the source running with nothing to call.
    timer->setEventHandler(nullptr);
    letTimePass(2 * kInterval);
    int settled = second->count;
    letTimePass(4 * kInterval);
    EXPECT_EQ(second->count, settled);
    EXPECT_EQ(timer->state(), TimerState::resumed);
    timer->suspend();
}

TEST(RepeatingTimer, DisposeOfAnUnusedTimerLeavesItResumedInertAndWithoutHandler)
{
    auto log = std::make_shared<TickLog>();
    auto timer = RepeatingTimer::make(kInterval, DispatchQoS::default_(), 0, handlerFor(log));
    timer->dispose();
    EXPECT_EQ(timer->state(), TimerState::resumed);
    EXPECT_FALSE(timer->eventHandler());
    EXPECT_EQ(log.use_count(), 1);
    timer->resume();
    timer->suspend();
    letTimePass(4 * kInterval);
    EXPECT_EQ(log->count, 0);
}

// Release (and dispose) in every state: the handler's captures are let go and no tick comes after.
TEST(RepeatingTimer, ReleaseIsSafeInEveryStateAndNoTickFollowsIt)
{
    enum class Step { assignHandler, resume, waitForTick, suspend, dispose };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "never used", {} },
        { "handler assigned, never resumed", { Step::assignHandler } },
        { "running", { Step::assignHandler, Step::resume, Step::waitForTick } },
        { "suspended after running", { Step::assignHandler, Step::resume, Step::waitForTick, Step::suspend } },
        { "resumed before a handler", { Step::resume, Step::assignHandler, Step::waitForTick } },
        { "disposed while running", { Step::assignHandler, Step::resume, Step::waitForTick, Step::dispose } },
        { "disposed while suspended", { Step::assignHandler, Step::resume, Step::suspend, Step::dispose } },
        { "disposed, never used", { Step::dispose } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = std::make_shared<TickLog>();
        auto timer = makeTimer();
        for (auto step : c.steps) {
            switch (step) {
            case Step::assignHandler:
                timer->setEventHandler(handlerFor(log));
                break;
            case Step::resume:
                timer->resume();
                break;
            case Step::waitForTick:
                ASSERT_TRUE(waitUntil([&] { return log->count >= 1; }));
                break;
            case Step::suspend:
                timer->suspend();
                break;
            case Step::dispose:
                timer->dispose();
                break;
            }
        }
        timer.reset();
        ASSERT_TRUE(waitUntil([&] { return log.use_count() == 1; }));
        int ticks = log->count;
        letTimePass(4 * kInterval);
        EXPECT_EQ(log->count, ticks);
    }
}
