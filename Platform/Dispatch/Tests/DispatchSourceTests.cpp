#include "Platform/Dispatch/DispatchSource.hpp"

#include "Platform/Dispatch/DispatchGroup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace platform;

namespace {

// Counts events and lets a test wait for a number of them with a bound.
struct TickCounter {
    std::mutex mutex;
    std::condition_variable condition;
    int ticks = 0;

    void tick()
    {
        std::lock_guard lock(mutex);
        ++ticks;
        condition.notify_all();
    }
    bool waitFor(int count, double seconds = 20)
    {
        std::unique_lock lock(mutex);
        return condition.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return ticks >= count; });
    }
    int value()
    {
        std::lock_guard lock(mutex);
        return ticks;
    }
};

// Runs an empty block on `queue` and waits for it: everything queued before it has run.
void flush(const std::shared_ptr<DispatchQueue>& queue)
{
    queue->sync([] {});
}

} // namespace

TEST(DispatchSourceTimer, StartsSuspendedAndTicksAfterResume)
{
    auto queue = DispatchQueue::make("test.timer");
    auto timer = DispatchSourceTimer::make(queue);
    TickCounter counter;
    timer->setEventHandler([&] { counter.tick(); });
    timer->schedule(DispatchTime::now(), 0.005);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a suspended source must stay silent
    EXPECT_EQ(counter.value(), 0);
    timer->resume();
    EXPECT_TRUE(counter.waitFor(3));
    timer->cancel();
    flush(queue); // no handler may outlive the counter it uses
}

TEST(DispatchSourceTimer, TicksMissedWhileTheQueueIsBusyMergeIntoOne)
{
    auto queue = DispatchQueue::make("test.busy");
    auto timer = DispatchSourceTimer::make(queue);
    TickCounter counter;
    std::atomic<std::uint64_t> merged { 0 }; // the most ticks one event carried
    timer->setEventHandler([&] {
        merged = std::max<std::uint64_t>(merged, timer->data());
        counter.tick();
    });
    timer->schedule(DispatchTime::now() + 0.002, 0.002);
    std::mutex block;
    block.lock();
    queue->async([&] { std::lock_guard hold(block); }); // the queue is busy for a while
    timer->resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    block.unlock();
    // The missed ticks come in the first event, or, when the timer thread itself ran late under
    // load, in its catch-up event right after; a burst would bring them one event each.
    for (int events = 1; events <= 3 && merged <= 5; ++events)
        ASSERT_TRUE(counter.waitFor(events));
    timer->cancel();
    flush(queue);
    EXPECT_GT(merged.load(), 5u) << "ticks missed while the queue was busy arrive merged in one event, not as a burst";
}

TEST(DispatchSourceTimer, NoEventAfterCancelOrDestruction)
{
    auto queue = DispatchQueue::make("test.release");
    for (int state = 0; state < 3; ++state) { // running, suspended, never started
        auto counter = std::make_shared<std::atomic<int>>(0);
        auto cancelled = std::make_shared<std::atomic<int>>(0);
        DispatchGroup started, hold;
        {
            auto timer = DispatchSourceTimer::make(queue);
            timer->setEventHandler([counter] { ++*counter; });
            timer->setCancelHandler([cancelled] { ++*cancelled; });
            timer->schedule(DispatchTime::now(), 0.001);
            if (state != 2)
                timer->resume();
            if (state == 1)
                timer->suspend();
            // Hold the queue while the timer goes away: a handler that had begun could still
            // finish, but one that was only waiting on the queue must not start.
            started.enter();
            hold.enter();
            queue->async([&] {
                started.leave();
                hold.wait();
            });
            started.wait();
        }
        auto seen = counter->load();
        hold.leave();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        flush(queue);
        EXPECT_EQ(counter->load(), seen) << "state " << state;
        EXPECT_LE(cancelled->load(), 1);
    }
}

TEST(DispatchSourceTimer, CancelHandlerRunsOnceOnTheQueue)
{
    auto queue = DispatchQueue::make("test.cancelhandler");
    auto timer = DispatchSourceTimer::make(queue);
    std::atomic<int> calls { 0 };
    std::atomic<bool> onQueue { false };
    timer->setCancelHandler([&] {
        ++calls;
        onQueue = queue->isCurrent();
    });
    timer->resume();
    timer->cancel();
    timer->cancel();
    flush(queue);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onQueue);
    EXPECT_TRUE(timer->isCancelled());
}

// Timer handlers may run on the thread that waited for their deadline: one that blocks must not hold
// back the deadlines of other timers or of asyncAfter, even those it waits for itself.
TEST(DispatchSourceTimer, ABlockedHandlerHoldsBackNoOtherDeadline)
{
    auto blockedQueue = DispatchQueue::make("test.blocked");
    auto otherQueue = DispatchQueue::make("test.other");
    auto blocked = DispatchSourceTimer::make(blockedQueue);
    auto other = DispatchSourceTimer::make(otherQueue);
    TickCounter otherTicks;
    DispatchGroup handled, delayed;
    std::atomic<bool> sawBoth { false };
    other->setEventHandler([&] { otherTicks.tick(); });
    handled.enter();
    blocked->setEventHandler([&] {
        delayed.enter();
        otherQueue->asyncAfter(DispatchTime::now() + 0.01, [&] { delayed.leave(); });
        other->schedule(DispatchTime::now() + 0.01);
        other->resume();
        sawBoth = otherTicks.waitFor(1, 5) && delayed.wait(DispatchTime::now() + 5);
        handled.leave();
    });
    blocked->schedule(DispatchTime::now());
    blocked->resume();
    ASSERT_TRUE(handled.wait(DispatchTime::now() + 20));
    blocked->cancel();
    other->cancel();
    flush(blockedQueue);
    flush(otherQueue);
    EXPECT_TRUE(sawBoth) << "another timer and an asyncAfter block fire while a timer handler blocks";
}

TEST(DispatchSourceUserDataAdd, AddsMergeIntoOneEventWithTheirSum)
{
    auto queue = DispatchQueue::make("test.dataadd");
    auto source = DispatchSourceUserDataAdd::make(queue);
    std::atomic<std::uint64_t> total { 0 };
    std::atomic<int> events { 0 };
    source->setEventHandler([&] {
        total += source->data();
        ++events;
    });
    source->add(3);
    source->add(4); // added while suspended: held until resume
    source->resume();
    flush(queue);
    EXPECT_EQ(total, 7u);
    EXPECT_EQ(events, 1);
}
