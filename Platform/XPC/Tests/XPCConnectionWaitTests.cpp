// A thread that waits for its call's reply (XPCProxy::sendAndWait) reads it itself.
#include "XPCTestSupport.hpp"

#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;
using namespace xpctest;
using platform::test::spinMainLoopUntil;

namespace {

// A connection to a listener that accepts it with a Recorder, ended with the object.
struct WaitLink {
    WaitLink()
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
    ~WaitLink()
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

class XPCConnectionWaitTest : public ::testing::Test {
protected:
    std::shared_ptr<Recorder> peer() { return link.peer(); }

    WaitLink link;
    std::shared_ptr<AcceptingDelegate>& delegate = link.delegate;
    std::shared_ptr<XPCConnection>& connection = link.connection;
    std::shared_ptr<XPCProxy>& proxy = link.proxy;
};

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        const auto written = send(fd, bytes, count, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Whether the thread `thread` (a task of this process) sleeps in poll now.
bool sleepsInPoll(pid_t thread)
{
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    file >> number;
#if defined(SYS_poll)
    return number == SYS_poll;
#else
    return number == SYS_ppoll;
#endif
}

using Clock = std::chrono::steady_clock;

} // namespace

TEST_F(XPCConnectionWaitTest, TheWaitingThreadReadsItsReplyAndRunsItsHandlerOnTheConnectionQueue)
{
    const auto self = std::this_thread::get_id();
    for (std::int64_t i = 0; i < 200; ++i) {
        std::int64_t answer = -1;
        bool here = false;
        bool onQueue = false;
        const bool settled = proxy
                                 ->sendAndWait(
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

// A thread whose peer has just answered at once looks for the next answer before it sleeps, but only
// briefly: an answer that does not come soon is slept on, in poll. A thread that looked on would be
// running, never asleep, whatever else the wait costs it (the allocator's housekeeping, a busy machine).
TEST_F(XPCConnectionWaitTest, AThreadWaitingForAnAnswerThatTakesLongSleepsAfterAQuickOne)
{
    auto recorder = peer();
    constexpr std::int64_t quickOnes = 200;
    std::atomic<pid_t> waiting { 0 };
    std::thread waiter([&] {
        for (std::int64_t i = 0; i < quickOnes; ++i)
            EXPECT_TRUE(proxy->sendAndWait("ping:", { i }, nullptr, nullptr, 10).settled()) << i;
        waiting = static_cast<pid_t>(::gettid());
        // An hour's wait, which the connection's end below cuts short.
        proxy->sendAndWait("never", {}, nullptr, nullptr, 60 * 60).forget();
        waiting = -1;
    });
    EXPECT_TRUE(spinMainLoopUntil([&] {
        const pid_t thread = waiting;
        return recorder->callCount() == quickOnes + 1 && thread > 0 && sleepsInPoll(thread);
    }));
    connection->invalidate();
    EXPECT_TRUE(spinMainLoopUntil([&] { return waiting == -1; }, 60));
    waiter.join();
}

// A wait that runs out leaves the socket to the link's threads again: the late reply, and every
// reply after it, still arrive. A wait from the connection's own queue, whose thread the reply needs,
// returns at once.
TEST_F(XPCConnectionWaitTest, AWaitThatRunsOutLeavesTheLateReplyAndTheNextToTheLink)
{
    std::atomic<bool> lateRan { false };
    EXPECT_FALSE(proxy
                     ->sendAndWait(
                         "never", {}, [&](std::vector<XPCArgumentValue>) { lateRan = true; }, nullptr, 0.05)
                     .settled());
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

// The end of the connection, from either side, ends a wait at once rather than at its deadline, the
// waiting thread asleep on the socket when it comes.
TEST_F(XPCConnectionWaitTest, AnEndFromEitherSideEndsTheWaitAtOnce)
{
    for (const bool peerEnds : { false, true }) {
        SCOPED_TRACE(peerEnds ? "the peer ends" : "this side ends");
        WaitLink link;
        std::atomic<bool> replyRan { false };
        std::atomic<pid_t> waiting { 0 };
        auto recorder = link.peer();
        std::thread waiter([&] {
            waiting = static_cast<pid_t>(::gettid());
            EXPECT_TRUE(link.proxy
                            ->sendAndWait(
                                "never", {}, [&](std::vector<XPCArgumentValue>) { replyRan = true; }, nullptr, 60 * 60)
                            .settled());
            waiting = -1;
        });
        // The call is in, and the thread that waits for its reply sleeps on the socket.
        ASSERT_TRUE(spinMainLoopUntil([&] {
            const pid_t thread = waiting;
            return recorder->callCount() == 1 && thread > 0 && sleepsInPoll(thread);
        }));
        if (peerEnds)
            link.delegate->connection(0)->invalidate();
        else
            link.connection->invalidate();
        // Well short of the wait's hour: what ends it is the end, not its deadline.
        EXPECT_TRUE(spinMainLoopUntil([&] { return waiting == -1; }, 60));
        waiter.join();
        EXPECT_FALSE(replyRan);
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
                const bool settled = proxy
                                         ->sendAndWait(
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
                    proxy->send(
                        "ping:", { std::int64_t { -1 } }, [&](std::vector<XPCArgumentValue>) { ++loopReplies; });
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(unanswered, 0);
    EXPECT_TRUE(spinMainLoopUntil([&] { return loopReplies == kCalls; }));
}

// A call given up while its thread sleeps waiting for it (more calls unanswered than the link keeps)
// ends the wait there and then, not at its deadline.
TEST_F(XPCConnectionWaitTest, ACallGivenUpWhileItsThreadWaitsEndsTheWait)
{
    std::atomic<pid_t> waiting { 0 };
    std::atomic<bool> givenUp { false };
    std::atomic<bool> settled { false };
    auto recorder = peer();
    std::thread waiter([&] {
        waiting = static_cast<pid_t>(::gettid());
        settled = proxy
                      ->sendAndWait(
                          "never", {}, nullptr, [&] { givenUp = true; }, 60 * 60)
                      .settled();
        waiting = -1;
    });
    ASSERT_TRUE(spinMainLoopUntil([&] {
        const pid_t thread = waiting;
        return recorder->callCount() == 1 && thread > 0 && sleepsInPoll(thread);
    }));
    for (std::size_t i = 0; i < XPCConnection::maximumPendingReplies; ++i)
        proxy->send("never", {});
    EXPECT_TRUE(spinMainLoopUntil([&] { return waiting == -1; }, 60));
    if (waiting != -1)
        connection->invalidate();
    waiter.join();
    EXPECT_TRUE(givenUp);
    EXPECT_TRUE(settled);
}

// A wait of any length is taken: one of no time, or that is not a number, ends at once; one beyond
// what the clock or the socket's wait can count waits as a long one does.
TEST_F(XPCConnectionWaitTest, AWaitOfAnyLengthIsTaken)
{
    struct Case {
        const char* name;
        double seconds;
        bool answered; // the peer answers the call
    };
    const Case cases[] = {
        { "not a number", std::nan(""), false },
        { "less than none", -1, false },
        { "none", 0, false },
        { "beyond the socket's wait (30 days)", 30.0 * 24 * 60 * 60, true },
        { "beyond the clock", 1e300, true },
        { "for ever", std::numeric_limits<double>::infinity(), true },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        std::atomic<int> runs { 0 };
        const auto call = item.answered
            ? proxy->sendAndWait(
                "ping:", { std::int64_t { 1 } }, [&](std::vector<XPCArgumentValue>) { ++runs; }, nullptr, item.seconds)
            : proxy->sendAndWait(
                "never", {}, [&](std::vector<XPCArgumentValue>) { ++runs; }, nullptr, item.seconds);
        EXPECT_EQ(call.settled(), item.answered);
        EXPECT_EQ(runs, item.answered ? 1 : 0);
        call.forget();
    }
}

namespace {

// A connection to a listener whose side the test writes by hand.
struct RawLink {
    RawLink()
    {
        connection = XPCConnection::make(listener.endpoint);
        connection->setRemoteObjectInterface(testInterface());
        connection->resume();
        peer = listener.accept();
    }
    ~RawLink() { connection->invalidate(); }

    RawListener listener;
    std::shared_ptr<XPCConnection> connection;
    UniqueFd peer;
};

Data pingReply(std::uint64_t id)
{
    return TestEnvelope {}.byte(TestEnvelope::reply).u64(id).arguments({ 2 }).u32(0).payload();
}

} // namespace

// What a peer writes before the reply a thread waits for neither runs there in the reply's place nor
// keeps the thread past the reply or the link's end: the reply runs once, on that thread, or the wait
// ends with the connection.
TEST(XPCConnectionWaitOnARawPeer, WhatAPeerWritesBeforeTheReplyNeitherHoldsNorMisleadsTheWaitingThread)
{
    enum class Write { garbageThenReply, replyWithADescriptor, overLongFrameThenReply };
    struct Case {
        const char* name;
        Write write;
        bool replyRuns;
    };
    const Case cases[] = {
        { "a frame that is not a message, then the reply", Write::garbageThenReply, true },
        { "the reply with a descriptor beside it", Write::replyWithADescriptor, true },
        { "a frame longer than the link takes, then the reply", Write::overLongFrameThenReply, false },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        RawLink link;
        ASSERT_TRUE(link.peer.isValid());
        int passed[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, passed), 0);
        std::thread peer([&] {
            const auto id = RawListener::readCallId(link.peer.get());
            switch (item.write) {
            case Write::garbageThenReply:
                test::writeFrame(link.peer.get(), Data { 0xde, 0xad, 0xbe, 0xef, 0, 1, 2 });
                test::writeFrame(link.peer.get(), pingReply(id));
                break;
            case Write::replyWithADescriptor:
                test::sendFrameWithDescriptor(link.peer.get(), pingReply(id), passed[0]);
                break;
            case Write::overLongFrameThenReply:
                test::writeFrame(link.peer.get(), Data(16), XPCFrame::maximumPayloadSize + 1);
                test::writeFrame(link.peer.get(), pingReply(id));
                break;
            }
        });
        const auto self = std::this_thread::get_id();
        std::atomic<int> runs { 0 };
        std::atomic<bool> elsewhere { false };
        const bool settled = link.connection->remoteObjectProxy()
                                 ->sendAndWait(
                                     "ping:", { std::int64_t { 1 } },
                                     [&](std::vector<XPCArgumentValue>) {
                                         ++runs;
                                         elsewhere = std::this_thread::get_id() != self;
                                     },
                                     nullptr, 60 * 60)
                                 .settled();
        peer.join();
        EXPECT_TRUE(settled);
        EXPECT_EQ(runs, item.replyRuns ? 1 : 0);
        EXPECT_FALSE(elsewhere);
        EXPECT_EQ(link.connection->isInvalidated(), !item.replyRuns);
        // A descriptor the link does not use is closed: the other end of its pair reads the end.
        close(passed[0]);
        if (item.write == Write::replyWithADescriptor) {
            pollfd readable { passed[1], POLLIN, 0 };
            EXPECT_EQ(poll(&readable, 1, 60'000), 1);
            char byte;
            EXPECT_EQ(recv(passed[1], &byte, 1, MSG_DONTWAIT), 0);
        }
        close(passed[1]);
    }
}

// A frame half read when a wait runs out is read whole by the link's threads once the rest comes, and
// the late reply behind it runs too: the waiting thread leaves the socket watched.
TEST(XPCConnectionWaitOnARawPeer, AFrameHalfWrittenWhenTheWaitEndsIsReadWholeAfterIt)
{
    RawLink link;
    ASSERT_TRUE(link.peer.isValid());
    auto recorder = std::make_shared<Recorder>();
    link.connection->setExportedInterface(testInterface());
    link.connection->setExportedObject(recorder);
    Data note = TestEnvelope::ofCall("note:", { std::string(200'000, 'x') }).payload();
    auto header = XPCFrame::header(note.size());
    note.insert(note.begin(), header.begin(), header.end());
    std::atomic<bool> waitEnded { false };
    std::atomic<bool> lateRan { false };
    std::thread peer([&] {
        const auto id = RawListener::readCallId(link.peer.get());
        const std::size_t half = note.size() / 2;
        EXPECT_TRUE(writeAll(link.peer.get(), note.data(), half));
        while (!waitEnded)
            std::this_thread::yield();
        EXPECT_TRUE(writeAll(link.peer.get(), note.data() + half, note.size() - half));
        EXPECT_TRUE(test::writeFrame(link.peer.get(), pingReply(id)));
    });
    EXPECT_FALSE(
        link.connection->remoteObjectProxy()
            ->sendAndWait(
                "ping:", { std::int64_t { 1 } }, [&](std::vector<XPCArgumentValue>) { lateRan = true; }, nullptr, 0.3)
            .settled());
    waitEnded = true;
    // A frame lost or read twice as the wait lets go leaves the stream out of step: the link ends.
    EXPECT_TRUE(spinMainLoopUntil(
        [&] { return (lateRan && recorder->callCount() == 1) || link.connection->isInvalidated(); }, 60));
    EXPECT_TRUE(lateRan);
    EXPECT_EQ(recorder->callCount(), 1u);
    EXPECT_FALSE(link.connection->isInvalidated());
    peer.join();
}

// A peer that writes without end holds a thread that waits on its connection no longer than a turn
// past its deadline: what it wrote goes to the queue, and the link's threads read on.
TEST(XPCConnectionWaitOnARawPeer, APeerThatWritesWithoutEndHoldsTheWaitingThreadATurnAtMost)
{
    RawLink link;
    ASSERT_TRUE(link.peer.isValid());
    Data block;
    auto frame = TestEnvelope::ofCall("note:", { std::string(64, 'x') }).payload();
    auto header = XPCFrame::header(frame.size());
    frame.insert(frame.begin(), header.begin(), header.end());
    while (block.size() < 256 * 1024)
        block.insert(block.end(), frame.begin(), frame.end());
    std::atomic<bool> stop { false };
    std::thread writer([&] {
        RawListener::readCallId(link.peer.get());
        while (!stop && send(link.peer.get(), block.data(), block.size(), MSG_NOSIGNAL) > 0) { }
    });
    std::atomic<bool> returned { false };
    std::thread waiter([&] {
        EXPECT_FALSE(link.connection->remoteObjectProxy()->sendAndWait("never", {}, nullptr, nullptr, 0.2).settled());
        returned = true;
    });
    EXPECT_TRUE(spinMainLoopUntil([&] { return returned.load(); }, 60));
    stop = true;
    shutdown(link.peer.get(), SHUT_RDWR);
    link.connection->invalidate();
    waiter.join();
    writer.join();
}

// A peer that floods calls while a thread of ours waits, again and again, for the reply to a call of
// its own (which the peer never sends) is held as the link's threads hold it: with the frames handed
// on to the connection's queue at their bound, the waiting thread reads no further either, and the
// peer goes on waiting on its own socket.
TEST(XPCConnectionWaitOnARawPeer, APeerThatFloodsCallsWhileAThreadWaitsIsHeldAtTheFramesHandedOn)
{
    RawLink link;
    ASSERT_TRUE(link.peer.isValid());
    // The queue is held, so that the peer's calls wait there, handed on.
    auto recorder = std::make_shared<Recorder>();
    link.connection->setExportedInterface(testInterface());
    link.connection->setExportedObject(recorder);
    auto gate = std::make_shared<std::latch>(1);
    link.connection->queue()->async([gate] { gate->wait(); });
    Data frame = TestEnvelope::ofCall("note:", { std::string(16, 'x') }).payload();
    const auto header = XPCFrame::header(frame.size());
    frame.insert(frame.begin(), header.begin(), header.end());
    // Written as the socket takes them, never waiting in the system: a writer asleep there is woken only
    // once most of what it wrote is read, or by what arrives for it (our calls), and then writes into
    // room freed long before.
    std::atomic<std::uint64_t> written { 0 };
    std::atomic<bool> stop { false };
    std::thread peer([&] {
        while (!stop) {
            const auto sent = send(link.peer.get(), frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent == static_cast<ssize_t>(frame.size()))
                ++written;
            else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                return;
        }
    });
    // Far more than the link holds while the hold works; a bound on the test's run where it does not.
    constexpr std::uint64_t tooMany = 1'000'000;
    auto enough = [&] { return written.load() >= tooMany; };
    waitUntilStill([&] { return written.load(); }, enough);
    const auto writtenBefore = written.load();
    const auto heldBefore = allocatedBytes();

    constexpr int waits = 40;
    for (int i = 0; i < waits; ++i)
        link.connection->remoteObjectProxy()->sendAndWait("never", {}, nullptr, nullptr, 0.01).forget();
    waitUntilStill([&] { return written.load(); }, enough);
    const auto taken = written.load() - writtenBefore;
    const auto held = static_cast<std::int64_t>(allocatedBytes()) - static_cast<std::int64_t>(heldBefore);
    EXPECT_EQ(taken, 0u) << "calls taken while a thread waited " << waits << " times, holding " << held
                         << " bytes more";

    stop = true;
    peer.join();
    gate->count_down();
}
