/*
 * Checks DispatchGroupWrapper, a counted group where enter and leave calls hold back a
 * notification block, by looking at its count and its log output. LogCapture records log lines.
 * Signal lets a test wait a bounded time for a notification that runs on another thread. In each
 * test the order matters: entries come first, then notifyWhenDone, then the leaves or the abort
 * that bring the count to zero and let the notification fire.
 */
#include "MUVUtils/Utilities/DispatchGroupWrapper.hpp"

#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace MUVUtils;
using platform::DispatchQoS;
using platform::test::LogCapture;

namespace {

// A flag one thread raises and another waits for, bounded.
class Signal {
public:
    // The flag is set under the lock before notifying, so a waiter checking its predicate cannot
    // miss a raise that lands between its check and its sleep.
    void raise()
    {
        std::lock_guard lock(m_mutex);
        m_raised = true;
        m_condition.notify_all();
    }
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        // Returns false only if five seconds pass without a raise. The predicate also returns true
        // at once for a raise made before wait was called, and it absorbs spurious wakeups.
        return m_condition.wait_for(lock, std::chrono::seconds(5), [&] { return m_raised; });
    }
    bool raised()
    {
        std::lock_guard lock(m_mutex);
        return m_raised;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_raised = false;
};

} // namespace

TEST(DispatchGroupWrapper, UnbalancedLeaveOnlyLogs)
{
    LogCapture log;
    DispatchGroupWrapper group(DispatchQoS::utility(), "test.unbalanced");
    // With the count already zero, this leave is only logged. The count stays at zero instead of
    // going negative, which is what the next two checks show.
    group.leave();
    EXPECT_TRUE(log.contains("ERROR: unbalanced call to leave(), count is already zero."));
    EXPECT_EQ(group.count(), 0);

    // The group was not left: one enter still holds back a notification.
    Signal done;
    // Passing nullptr raises the count without scheduling any block, so only the explicit leave
    // below can bring it back to zero.
    group.enter(nullptr);
    group.notifyWhenDone([&] { done.raise(); });
    // The count is one at this point, so the notification must not have run yet.
    EXPECT_FALSE(done.raised());
    group.leave();
    EXPECT_TRUE(done.wait());
    // The "should be done" entry carries the group's label and instanceId, which ties it to this
    // group.
    EXPECT_TRUE(log.contains(
        "* DispatchGroup test.unbalanced instanceId: " + std::to_string(group.instanceId()) + " should be done"));
}

TEST(DispatchGroupWrapper, AbortLeavesEveryBlockAndFiresTheNotification)
{
    LogCapture log;
    DispatchGroupWrapper group(DispatchQoS::default_(), "test.abort");
    // Three entries with no blocks, so the count is three and only abort or three leaves can
    // release the notification.
    for (int index = 0; index < 3; ++index)
        group.enter(nullptr);
    Signal done;
    group.notifyWhenDone([&] { done.raise(); });
    // abort brings the count from three to zero in one call and logs how many entries were still
    // open, which fires the pending notification.
    group.abort();
    EXPECT_TRUE(done.wait());
    EXPECT_EQ(group.count(), 0);
    EXPECT_TRUE(log.contains("test.abort Aborting... 3 blocks left"));
    EXPECT_TRUE(log.contains(" should be done"));

    // Usable again afterwards; nothing entered notifies at once.
    Signal again;
    group.notifyWhenDone([&] { again.raise(); });
    // The count is already zero, so this notification fires without any enter or leave.
    EXPECT_TRUE(again.wait());
}

TEST(DispatchGroupWrapper, LabelsAndInstanceIds)
{
    LogCapture log;
    std::int64_t firstId = 0;
    {
        DispatchGroupWrapper first(DispatchQoS::utility());
        DispatchGroupWrapper second(DispatchQoS::utility());
        const std::string prefix = "com.muvola.MUV.DispatchGroupWrapper.";
        EXPECT_EQ(first.label().rfind(prefix, 0), 0u);
        // The default label is the fixed prefix followed by exactly ten more characters.
        EXPECT_EQ(first.label().size(), prefix.size() + 10);
        EXPECT_NE(first.label(), second.label());
        // Each construction takes the next id, so two wrappers made one after the other have
        // consecutive ids.
        EXPECT_EQ(second.instanceId(), first.instanceId() + 1);
        EXPECT_EQ(first.qos(), DispatchQoS::utility());
        firstId = first.instanceId();
    }
    // Checked after both wrappers have gone out of scope. The expected entry ends with the first
    // wrapper's id followed by a closing brace.
    EXPECT_TRUE(log.contains(" instanceId: " + std::to_string(firstId) + " }"));
}

// Under the sanitizers: blocks entered from many threads, each leaving from the wrapper's own queue.
TEST(DispatchGroupWrapper, BlocksFromManyThreadsAllRunAndLeave)
{
    DispatchGroupWrapper group(DispatchQoS::userInitiated(), "test.concurrent");
    std::atomic<int> ran { 0 };
    constexpr int perThread = 100;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&] {
            for (int index = 0; index < perThread; ++index)
                group.enter([&] {
                    ++ran;
                    group.leave();
                });
        });
    for (auto& thread : threads)
        thread.join();
    Signal done;
    // Registered only after every thread has joined, so all 400 entries are counted before the
    // notification is armed.
    group.notifyWhenDone([&] { done.raise(); });
    // ASSERT stops the test on a timeout, so the counter checks never run against blocks that are
    // still in flight.
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(ran.load(), 4 * perThread);
    EXPECT_EQ(group.count(), 0);
}
