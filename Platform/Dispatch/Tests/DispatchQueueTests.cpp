#include "Platform/Dispatch/DispatchGroup.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Waits for `group` without hoping: a stuck queue fails the test instead of hanging it.
void waitFor(DispatchGroup& group)
{
    ASSERT_TRUE(group.wait(DispatchTime::now() + 30.0)) << "work did not finish";
}

} // namespace

TEST(DispatchQueue, SerialQueueRunsBlocksOneAtATimeInOrder)
{
    auto queue = DispatchQueue::make("test.serial");
    DispatchGroup group;
    std::vector<int> order;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };
    for (int i = 0; i < 500; ++i) {
        queue->async(group, [&, i] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    waitFor(group);
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(DispatchQueue, ConcurrentQueueRunsBlocksTogether)
{
    auto queue = DispatchQueue::make("test.concurrent", DispatchQoS::default_(), DispatchQueue::Attributes::concurrent);
    DispatchGroup group;
    std::mutex mutex;
    std::condition_variable condition;
    int arrived = 0;
    // Two blocks that each wait for the other: they finish only if they run at the same time.
    for (int i = 0; i < 2; ++i) {
        queue->async(group, [&] {
            std::unique_lock lock(mutex);
            ++arrived;
            condition.notify_all();
            condition.wait_for(lock, std::chrono::seconds(5), [&] { return arrived == 2; });
        });
    }
    waitFor(group);
    EXPECT_EQ(arrived, 2);
}

TEST(DispatchQueue, SerialQueuesSharingASerialTargetNeverOverlap)
{
    auto target = DispatchQueue::make("test.target");
    auto first = DispatchQueue::make("test.first", DispatchQoS::utility(), DispatchQueue::Attributes::serial, target);
    auto second = DispatchQueue::make("test.second", DispatchQoS::utility(), DispatchQueue::Attributes::serial, target);
    DispatchGroup group;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };
    std::atomic<bool> onTarget { true };
    auto block = [&] {
        if (running.fetch_add(1) != 0)
            overlapped = true;
        if (!target->isCurrent())
            onTarget = false;
        std::this_thread::yield();
        running.fetch_sub(1);
    };
    for (int i = 0; i < 200; ++i) {
        first->async(group, block);
        second->async(group, block);
    }
    waitFor(group);
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(onTarget);
}

TEST(DispatchQueue, AsyncAfterNeverRunsEarly)
{
    auto queue = DispatchQueue::make("test.after");
    DispatchGroup group;
    std::vector<double> lateness;
    std::mutex mutex;
    for (double delay : { 0.02, 0.05, 0.01 }) {
        auto deadline = DispatchTime::now() + delay;
        group.enter();
        queue->asyncAfter(deadline, [&, deadline] {
            {
                std::lock_guard lock(mutex);
                lateness.push_back(std::chrono::duration<double>(DispatchClock::now() - deadline.uptime).count());
            }
            // Only once the lock is let go: the test and its mutex may end as soon as the group is empty.
            group.leave();
        });
    }
    waitFor(group);
    ASSERT_EQ(lateness.size(), 3u);
    for (double late : lateness)
        EXPECT_GE(late, 0.0);
}

TEST(DispatchQueue, CancelledWorkItemsDoNotRun)
{
    auto queue = DispatchQueue::make("test.cancel");
    std::atomic<int> runs { 0 };
    auto cancelled = DispatchWorkItem::make([&] { ++runs; });
    auto delayed = DispatchWorkItem::make([&] { ++runs; });
    auto kept = DispatchWorkItem::make([&] { runs += 10; });

    DispatchGroup gate;
    gate.enter();
    queue->async([&] { gate.wait(DispatchTime::now() + 5.0); }); // hold the queue while we cancel
    queue->async(cancelled);
    queue->asyncAfter(DispatchTime::now() + 0.01, delayed);
    queue->async(kept);
    cancelled->cancel();
    delayed->cancel();
    gate.leave();

    DispatchGroup done;
    done.enter();
    queue->asyncAfter(DispatchTime::now() + 0.06, [&] { done.leave(); });
    waitFor(done);
    EXPECT_EQ(runs, 10);
    EXPECT_TRUE(cancelled->isCancelled());
}

TEST(DispatchQueue, MainQueueRunsWorkFromWorkerThreadsOnTheMainThread)
{
    ASSERT_TRUE(isMainThread());
    std::atomic<int> onMain { 0 };
    std::atomic<int> elsewhere { 0 };
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            EXPECT_FALSE(isMainThread());
            for (int j = 0; j < 25; ++j)
                DispatchQueue::main()->async([&] { (isMainThread() ? onMain : elsewhere)++; });
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return onMain + elsewhere == 100; }));
    EXPECT_EQ(onMain, 100);
    EXPECT_EQ(elsewhere, 0);
}

TEST(DispatchQueue, SyncWaitsForTheBlockAndMainSyncFromMainRunsInline)
{
    auto queue = DispatchQueue::make("test.sync");
    int value = 0;
    queue->sync([&] { value = 42; });
    EXPECT_EQ(value, 42);
    DispatchQueue::main()->sync([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

TEST(DispatchGroup, NotifyRunsOnceAllWorkHasLeft)
{
    auto queue = DispatchQueue::make("test.group", DispatchQoS::default_(), DispatchQueue::Attributes::concurrent);
    DispatchGroup group;
    std::atomic<int> finished { 0 };
    std::atomic<int> seenByNotify { -1 };
    for (int i = 0; i < 20; ++i)
        queue->async(group, [&] { ++finished; });
    group.notify(DispatchQueue::main(), [&] { seenByNotify = finished.load(); });
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return seenByNotify >= 0; }));
    EXPECT_EQ(seenByNotify, 20);
}

// A main-queue block that runs a nested loop (as a drag or a menu does) leaves the blocks queued
// after it to that loop, in their order, whether they were queued before the loop began or during it.
TEST(RunLoop, ANestedLoopRunsTheBlocksQueuedAfterTheBlockThatRunsIt)
{
    std::vector<std::string> order;
    bool nestedSawAll = false;
    DispatchQueue::main()->async([&] {
        order.push_back("outer");
        DispatchQueue::main()->async([&] { order.push_back("during"); });
        nestedSawAll = RunLoop::main().runUntil([&] { return order.size() == 4; }, 10);
        order.push_back("outer returns");
    });
    DispatchQueue::main()->async([&] { order.push_back("after 1"); });
    DispatchQueue::main()->async([&] { order.push_back("after 2"); });
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return order.size() == 5; }));
    EXPECT_TRUE(nestedSawAll);
    EXPECT_EQ(order, (std::vector<std::string> { "outer", "after 1", "after 2", "during", "outer returns" }));
}

// A drain runs only the blocks queued when it began: a block that queues itself again runs once a
// drain, and cannot hold the loop from the toolkit's events.
TEST(RunLoop, ABlockThatQueuesItselfAgainRunsOnceADrain)
{
    int runs = 0;
    std::function<void()> again = [&] {
        if (++runs < 100)
            RunLoop::main().perform(again);
    };
    RunLoop::main().perform(again);
    RunLoop::main().drain();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return runs == 100; })); // `again` must not outlive the test
}

TEST(RunLoopTimer, RepeatingTimerFiresOnTheMainThreadUntilInvalidated)
{
    int fired = 0;
    auto timer = RunLoopTimer::scheduledTimer(0.005, true, [&](RunLoopTimer& self) {
        EXPECT_TRUE(isMainThread());
        if (++fired == 3)
            self.invalidate();
    });
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !timer->isValid(); }));
    test::spinMainLoop(0.03);
    timer->invalidate(); // when the wait failed: the block must not outlive `fired`
    EXPECT_EQ(fired, 3);
}

TEST(RunLoopTimer, OneShotTimerFiresOnceNoEarlierThanItsInterval)
{
    auto start = DispatchClock::now();
    std::vector<double> firedAfter;
    auto timer = RunLoopTimer::scheduledTimer(0.02, false, [&](RunLoopTimer&) {
        firedAfter.push_back(std::chrono::duration<double>(DispatchClock::now() - start).count());
    });
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !firedAfter.empty(); }));
    test::spinMainLoop(0.03); // room for a wrong second firing
    bool validAfterFiring = timer->isValid();
    timer->invalidate(); // the block must not outlive the locals it writes to
    ASSERT_EQ(firedAfter.size(), 1u);
    EXPECT_GE(firedAfter[0], 0.02);
    EXPECT_FALSE(validAfterFiring);
}

// A caller standing in for a worker must keep the queue's order and its one-at-a-time rule.
TEST(DispatchQueue, RunningHereIfIdleKeepsOrderAndNeverOverlapsAQueuedBlock)
{
    auto queue = DispatchQueue::make("test.here");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };
    auto record = [&](int value) {
        return [&, value] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            {
                std::lock_guard lock(mutex);
                order.push_back(value);
            }
            running.fetch_sub(1);
        };
    };

    // Idle: the block runs at once, on the caller's thread, as the queue.
    std::thread::id ranOn;
    bool current = false;
    queue->asyncRunningHereIfIdle([&] {
        ranOn = std::this_thread::get_id();
        current = queue->isCurrent();
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(current);

    // Busy with a block on a worker: the caller queues behind it instead of running beside it.
    auto release = std::make_shared<std::latch>(1); // outlives the test should it fail early
    std::atomic<bool> holding { false };
    queue->async([&, release] {
        running.fetch_add(1);
        holding = true;
        release->wait();
        {
            std::lock_guard lock(mutex);
            order.push_back(0);
        }
        running.fetch_sub(1);
    });
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return holding.load(); }));
    for (int i = 1; i <= 50; ++i)
        queue->asyncRunningHereIfIdle(record(i));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(order.empty());
    }
    release->count_down();
    // Submitted while the worker may still be finishing its drain: here or queued, still in order.
    queue->asyncRunningHereIfIdle(record(51));
    DispatchGroup group;
    queue->async(group, [] {});
    waitFor(group);
    EXPECT_FALSE(overlapped);
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 52u);
    for (int i = 0; i <= 51; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

// A block run in place holds the queue like any other: while it runs, nothing else of the queue runs
// in place beside it, and what it submits runs after it.
TEST(DispatchQueue, ABlockRunInPlaceHoldsItsQueue)
{
    for (bool allocating : { true, false }) {
        // A queue of its own each time: one whose last block just ran may still be letting go of its
        // worker, and so not yet idle.
        auto queue = DispatchQueue::make("test.in-place");
        std::vector<int> order;
        bool current = false;
        bool innerRanHere = false;
        bool innerRefused = false;
        auto block = [&] {
            current = queue->isCurrent();
            auto inner = [&] { innerRanHere = true; };
            innerRefused = !queue->runHereIfIdle(inner);
            queue->asyncRunningHereIfIdle([&] { order.push_back(2); });
            order.push_back(1);
        };
        if (allocating)
            queue->asyncRunningHereIfIdle(block);
        else
            EXPECT_TRUE(queue->runHereIfIdle(block));
        EXPECT_TRUE(current) << allocating;
        EXPECT_TRUE(innerRefused) << allocating;
        EXPECT_FALSE(innerRanHere) << allocating;
        DispatchGroup group;
        queue->async(group, [] {});
        waitFor(group);
        EXPECT_EQ(order, (std::vector<int> { 1, 2 })) << allocating;
    }
}

// A block run in place that throws lets its queue go: the exception reaches the caller, and what the
// block queued, and what comes after, still runs.
TEST(DispatchQueue, ABlockRunInPlaceThatThrowsLetsItsQueueGo)
{
    for (bool queuesFirst : { true, false }) {
        auto queue = DispatchQueue::make("test.in-place-throws");
        std::atomic<int> ran { 0 };
        auto block = [&] {
            if (queuesFirst)
                queue->async([&] { ++ran; });
            throw std::length_error("a fault in the block");
        };
        EXPECT_THROW(queue->runHereIfIdle(block), std::length_error) << queuesFirst;
        DispatchGroup group;
        queue->async(group, [&] { ++ran; });
        waitFor(group);
        EXPECT_EQ(ran.load(), queuesFirst ? 2 : 1);
    }
}

TEST(DispatchQueue, RunningHereIfIdleOnATargetedQueueRunsOnTheTarget)
{
    auto target = DispatchQueue::make("test.target");
    auto queue
        = DispatchQueue::make("test.targeted", DispatchQoS::default_(), DispatchQueue::Attributes::serial, target);
    DispatchGroup group;
    std::atomic<bool> onTarget { false };
    std::thread::id ranOn;
    group.enter();
    queue->asyncRunningHereIfIdle([&] {
        ranOn = std::this_thread::get_id();
        onTarget = target->isCurrent() && queue->isCurrent();
        group.leave();
    });
    waitFor(group);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(onTarget);
}
