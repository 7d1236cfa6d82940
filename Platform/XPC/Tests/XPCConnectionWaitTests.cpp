// A thread that waits for its call's reply (XPCProxy::sendAndWait) reads it itself.
#include "XPCTestSupport.hpp"

#include "Platform/Testing/MainLoop.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;
using namespace xpctest;
using platform::test::spinMainLoopUntil;

namespace {

class XPCConnectionWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        listener = XPCListener::anonymousListener();
        delegate = std::make_shared<AcceptingDelegate>();
        listener->setDelegate(delegate);
        listener->resume();
        connection = XPCConnection::make(listener->endpoint());
        connection->setRemoteObjectInterface(testInterface());
        connection->resume();
        proxy = connection->remoteObjectProxy();
    }
    void TearDown() override
    {
        connection->invalidate();
        listener->invalidate();
        std::lock_guard lock(delegate->mutex);
        for (auto& accepted : delegate->connections)
            accepted->invalidate();
    }
    // The peer's exported object, once the connection reached it.
    std::shared_ptr<Recorder> peer()
    {
        std::shared_ptr<Recorder> recorder;
        EXPECT_TRUE(spinMainLoopUntil([&] { return (recorder = delegate->recorder(0)) != nullptr; }));
        return recorder;
    }

    std::shared_ptr<XPCListener> listener;
    std::shared_ptr<AcceptingDelegate> delegate;
    std::shared_ptr<XPCConnection> connection;
    std::shared_ptr<XPCProxy> proxy;
};

using Clock = std::chrono::steady_clock;

} // namespace

TEST_F(XPCConnectionWaitTest, TheWaitingThreadReadsItsReplyAndRunsItsHandlerOnTheConnectionQueue)
{
    const auto self = std::this_thread::get_id();
    for (std::int64_t i = 0; i < 200; ++i) {
        std::int64_t answer = -1;
        bool here = false;
        bool onQueue = false;
        const bool settled = proxy->sendAndWait(
                                      "ping:", { i },
                                      [&](std::vector<XPCArgumentValue> reply) {
                                          answer = std::get<std::int64_t>(reply[0]);
                                          here = std::this_thread::get_id() == self;
                                          onQueue = connection->queue()->isCurrent();
                                      },
                                      nullptr, 10)
                                 .settled();
        ASSERT_TRUE(settled) << i;
        EXPECT_EQ(answer, i + 1);
        EXPECT_TRUE(here) << "call " << i << "'s reply ran on another thread";
        EXPECT_TRUE(onQueue) << i;
    }
}

// A wait that runs out leaves the socket to the link's threads again: the late reply, and every
// reply after it, still arrive. A wait from the connection's own queue, whose thread the reply needs,
// returns at once.
TEST_F(XPCConnectionWaitTest, AWaitThatRunsOutLeavesTheLateReplyAndTheNextToTheLink)
{
    std::atomic<bool> lateRan { false };
    EXPECT_FALSE(
        proxy->sendAndWait("never", {}, [&](std::vector<XPCArgumentValue>) { lateRan = true; }, nullptr, 0.05).settled());
    auto recorder = peer();
    ASSERT_TRUE(spinMainLoopUntil([&] {
        std::lock_guard lock(recorder->mutex);
        return recorder->unanswered.size() == 1;
    }));
    {
        std::lock_guard lock(recorder->mutex);
        recorder->unanswered[0]({});
    }
    ASSERT_TRUE(spinMainLoopUntil([&] { return lateRan.load(); }));

    std::atomic<int> answered { 0 };
    std::atomic<int> waitsFromTheQueue { 0 };
    for (std::int64_t i = 0; i < 20; ++i)
        proxy->send("ping:", { i }, [&](std::vector<XPCArgumentValue>) {
            const auto start = Clock::now();
            if (!proxy->sendAndWait("ping:", { std::int64_t { -1 } }, nullptr, nullptr, 30).settled()
                && Clock::now() - start < std::chrono::seconds(10))
                ++waitsFromTheQueue;
            ++answered;
        });
    ASSERT_TRUE(spinMainLoopUntil([&] { return answered == 20; }));
    EXPECT_EQ(waitsFromTheQueue, 20);
}

// Replies to earlier calls that come before the one waited for run first, on the queue, in order.
TEST_F(XPCConnectionWaitTest, RepliesThatComeBeforeTheOneAwaitedRunFirstInOrder)
{
    for (int round = 0; round < 50; ++round) {
        std::mutex mutex;
        std::vector<std::int64_t> order;
        auto record = [&](std::vector<XPCArgumentValue> reply) {
            std::lock_guard lock(mutex);
            order.push_back(std::get<std::int64_t>(reply[0]));
        };
        for (std::int64_t i = 0; i < 5; ++i)
            proxy->send("ping:", { i }, record);
        ASSERT_TRUE(proxy->sendAndWait("ping:", { std::int64_t { 5 } }, record, nullptr, 10).settled());
        std::lock_guard lock(mutex);
        ASSERT_EQ(order, (std::vector<std::int64_t> { 1, 2, 3, 4, 5, 6 })) << "round " << round;
    }
}

// The end of the connection, from either side, ends a wait at once rather than at its deadline.
TEST_F(XPCConnectionWaitTest, AnEndFromEitherSideEndsTheWaitAtOnce)
{
    for (const bool peerEnds : { false, true }) {
        SCOPED_TRACE(peerEnds ? "the peer ends" : "this side ends");
        if (peerEnds)
            SetUp();
        std::atomic<bool> replyRan { false };
        auto recorder = peer();
        std::thread ender([&] {
            // Once the call is in: the waiting thread sleeps on the socket by then, or soon.
            for (int i = 0; i < 10'000 && recorder->callCount() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (peerEnds)
                delegate->connection(0)->invalidate();
            else
                connection->invalidate();
        });
        const auto start = Clock::now();
        EXPECT_TRUE(
            proxy->sendAndWait("never", {}, [&](std::vector<XPCArgumentValue>) { replyRan = true; }, nullptr, 60)
                .settled());
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
        ender.join();
        EXPECT_FALSE(replyRan);
        TearDown();
    }
}

// Threads that wait on one connection at once, beside calls whose replies the link's threads run:
// every reply runs once, with its own answer.
TEST_F(XPCConnectionWaitTest, ThreadsWaitingOnOneConnectionAtOnceEachGetTheirOwnReply)
{
    constexpr int kThreads = 6;
    constexpr int kCalls = 150;
    std::atomic<int> wrong { 0 };
    std::atomic<int> unanswered { 0 };
    std::atomic<int> loopReplies { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (std::int64_t i = 0; i < kCalls; ++i) {
                const std::int64_t number = t * 1000 + i;
                std::atomic<int> runs { 0 };
                const bool settled = proxy->sendAndWait(
                                              "ping:", { number },
                                              [&](std::vector<XPCArgumentValue> reply) {
                                                  if (std::get<std::int64_t>(reply[0]) != number + 1)
                                                      ++wrong;
                                                  ++runs;
                                              },
                                              nullptr, 30)
                                         .settled();
                if (!settled || runs != 1)
                    ++unanswered;
                if (t == 0)
                    proxy->send("ping:", { std::int64_t { -1 } }, [&](std::vector<XPCArgumentValue>) { ++loopReplies; });
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(unanswered, 0);
    EXPECT_TRUE(spinMainLoopUntil([&] { return loopReplies == kCalls; }));
}
