#include "XPCTestSupport.hpp"

#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/Detail/XPCChannel.hpp"
#include "Platform/XPC/Detail/XPCIOLoop.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <latch>
#include <thread>
#include <tuple>

using namespace platform;
using namespace xpctest;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;

namespace {

// Raw connections to a listener, each writing `block` again and again until the end of the test.
class FloodingPeers {
public:
    // A `sendBuffer` other than 0 bounds what each socket holds unread, and so what one read takes.
    FloodingPeers(const XPCEndpoint& endpoint, std::size_t count, const Data& block, int sendBuffer = 0)
    {
        for (std::size_t i = 0; i < count; ++i) {
            int fds[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
                continue;
            if (sendBuffer != 0)
                setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            char byte = 'c';
            iovec vector { &byte, 1 };
            detail::sendWithFd(endpoint.descriptor(), &vector, 1, fds[1], 0);
            close(fds[1]);
            m_fds.push_back(fds[0]);
            m_writers.emplace_back([this, &block, fd = fds[0]] {
                while (!m_stop && send(fd, block.data(), block.size(), MSG_NOSIGNAL) > 0) { }
            });
        }
    }
    ~FloodingPeers()
    {
        m_stop = true;
        for (int fd : m_fds)
            shutdown(fd, SHUT_RDWR);
        for (auto& writer : m_writers)
            writer.join();
        for (int fd : m_fds)
            close(fd);
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<int> m_fds;
    std::vector<std::thread> m_writers;
};

// A listener that accepts every connection with a Recorder; ended, with what it accepted, with the object.
struct AcceptingListener {
    AcceptingListener()
    {
        listener->setDelegate(delegate);
        listener->resume();
    }
    ~AcceptingListener()
    {
        listener->invalidate();
        std::lock_guard lock(delegate->mutex);
        for (auto& accepted : delegate->connections)
            accepted->invalidate();
    }
    std::shared_ptr<XPCListener> listener = XPCListener::anonymousListener();
    std::shared_ptr<AcceptingDelegate> delegate = std::make_shared<AcceptingDelegate>();
};

} // namespace

// Connections whose sockets never drain take turns on the link's threads with every other: more of
// them than the link has threads still leave a valid connection answered, and while one of its calls
// waits each of them is served at most a few turns. The bound is a count of the calls they make, not a
// time: it holds on a loaded machine and does not grow with their number. A turn ends at whichever
// comes first of its frames and its bytes: large calls spend the bytes, small ones the frames.
TEST(XPCConnectionSharing, SocketsThatNeverDrainTakeTurnsWithAValidConnection)
{
    struct Case {
        const char* name;
        std::size_t noteLength;
        // What each flooding socket holds unread (0: the system's default): one read holds no more
        // calls than about a turn takes (a turn hands the rest of a read when the socket has nothing
        // more waiting).
        int sendBuffer;
    };
    const Case cases[] = {
        { "calls of about 4 KiB", 4000, 0 },
        { "calls of about 100 bytes", 64, 4096 },
    };
    for (const auto& item : cases) {
        AcceptingListener accepting;
        auto& [listener, delegate] = accepting;
        auto connection = XPCConnection::make(listener->endpoint());
        connection->setRemoteObjectInterface(testInterface());
        connection->resume();
        auto proxy = connection->remoteObjectProxy();
        auto callCounts = [&] {
            std::vector<std::size_t> counts;
            for (std::size_t i = 0;; ++i) {
                auto recorder = delegate->recorder(i);
                if (!recorder)
                    return counts;
                counts.push_back(recorder->callCount());
            }
        };
        std::atomic<std::int64_t> answer { 0 };
        std::vector<std::size_t> before, after;
        auto ping = [&](std::int64_t n) {
            before = callCounts();
            proxy->send("ping:", { n }, [&](std::vector<XPCArgumentValue> reply) {
                after = callCounts(); // here, as the reply comes: the main loop's own pace is no part of it
                answer = std::get<std::int64_t>(reply[0]);
            });
            return spinMainLoopUntil([&] { return answer == n + 1; });
        };
        ASSERT_TRUE(ping(0)) << item.name;

        // Calls that need no reply, written as fast as each socket takes them.
        Data block;
        auto frame = TestEnvelope::ofCall("note:", { std::string(item.noteLength, 'x') }).payload();
        auto header = XPCFrame::header(frame.size());
        frame.insert(frame.begin(), header.begin(), header.end());
        while (block.size() < 256 * 1024)
            block.insert(block.end(), frame.begin(), frame.end());
        constexpr std::size_t fullSockets = 24; // more than the link's threads
        FloodingPeers peers(*listener->endpoint(), fullSockets, block, item.sendBuffer);
        ASSERT_TRUE(spinMainLoopUntil([&] {
            auto counts = callCounts();
            return counts.size() == fullSockets + 1
                && std::all_of(counts.begin() + 1, counts.end(), [](std::size_t count) { return count > 200; });
        })) << item.name;

        std::size_t mostDuringACall = 0;
        for (std::int64_t n = 1; n <= 20; ++n) {
            ASSERT_TRUE(ping(n)) << item.name << ", call " << n;
            for (std::size_t i = 1; i < std::min(before.size(), after.size()); ++i)
                mostDuringACall = std::max(mostDuringACall, after[i] - before[i]);
        }
        // A call crosses the link twice (the call, then its reply), each time behind at most a turn or
        // two of every full socket, a turn being at most 64 frames and the rest of one read (here a
        // hundred more at most); what is counted also takes the frames read earlier and still on the
        // socket's queue, which hold its reading at a turn's worth. A socket that kept its thread, or was
        // read ahead of its queue, would be served all the while the call waits.
        std::printf("%s: most calls of one full socket while a call waited: %zu\n", item.name, mostDuringACall);
        EXPECT_LE(mostDuringACall, 8u * 128) << item.name;
        connection->invalidate();
    }
}

// Handlers that take long hold only their own connections: with more of them running at once than the
// link has threads, another connection's calls are still read and answered.
TEST(XPCConnectionSharing, HandlersThatTakeLongHoldOnlyTheirOwnConnections)
{
    AcceptingListener accepting;
    auto& [listener, delegate] = accepting;
    auto gate = std::make_shared<std::latch>(1);
    delegate->gate = gate;
    constexpr std::size_t slowConnections = 24; // more than the link's threads
    std::vector<std::shared_ptr<XPCConnection>> connections;
    for (std::size_t i = 0; i < slowConnections; ++i) {
        auto connection = XPCConnection::make(listener->endpoint());
        connection->setRemoteObjectInterface(testInterface());
        connection->resume();
        connection->remoteObjectProxy()->send("note:", { std::string("held until the gate opens") });
        connections.push_back(connection);
    }
    auto held = [&] {
        std::size_t count = 0;
        for (std::size_t i = 0; auto recorder = delegate->recorder(i); ++i)
            count += recorder->holding ? 1 : 0;
        return count;
    };
    const bool allHeld = spinMainLoopUntil([&] { return held() == slowConnections; });
    auto quiet = XPCConnection::make(listener->endpoint());
    quiet->setRemoteObjectInterface(testInterface());
    quiet->resume();
    std::atomic<std::int64_t> answer { 0 };
    quiet->remoteObjectProxy()->send("ping:", { std::int64_t { 1 } },
        [&](std::vector<XPCArgumentValue> reply) { answer = std::get<std::int64_t>(reply[0]); });
    const bool answered = spinMainLoopUntil([&] { return answer == 2; });
    gate->count_down();
    EXPECT_TRUE(allHeld) << held() << " of " << slowConnections << " handlers held at once";
    EXPECT_TRUE(answered);
    connections.push_back(quiet);
    for (auto& connection : connections)
        connection->invalidate();
}

namespace {

// Answers ping: as the Recorder does, counting the calls it ran on a thread of the link.
struct LinkThreadCounter : XPCExportedObject {
    std::atomic<int> calls { 0 };
    std::atomic<int> onLinkThread { 0 };
    void handleCall(const XPCMethod&, std::vector<XPCArgumentValue> arguments, XPCReply reply) override
    {
        if (detail::XPCIOLoop::shared().isLoopThread())
            ++onLinkThread;
        ++calls;
        reply({ std::get<std::int64_t>(arguments[0]) + 1 });
    }
};

struct CountingDelegate : XPCListenerDelegate {
    std::shared_ptr<LinkThreadCounter> counter = std::make_shared<LinkThreadCounter>();
    bool shouldAcceptNewConnection(XPCListener&, std::shared_ptr<XPCConnection> connection) override
    {
        connection->setExportedInterface(testInterface());
        connection->setExportedObject(counter);
        connection->resume();
        return true;
    }
};

} // namespace

// A run of calls read in one turn runs on the queue's worker, past the first: a thread of the link
// runs at most one handler a turn, so that a peer's batches do not keep it from other sockets.
TEST(XPCConnectionSharing, AThreadOfTheLinkRunsOneHandlerATurnAtMost)
{
    auto listener = XPCListener::anonymousListener();
    auto delegate = std::make_shared<CountingDelegate>();
    listener->setDelegate(delegate);
    listener->resume();
    const int peer = test::connectRawPeer(listener->endpoint()->descriptor());
    ASSERT_GE(peer, 0);
    constexpr int batchSize = 64;
    constexpr int batches = 20;
    Data batch;
    for (int i = 1; i <= batchSize; ++i) {
        auto call = TestEnvelope::ofCall("ping:", { std::int64_t { i } }, std::uint64_t(i)).payload();
        auto header = XPCFrame::header(call.size());
        batch.insert(batch.end(), header.begin(), header.end());
        batch.insert(batch.end(), call.begin(), call.end());
    }
    for (int round = 0; round < batches; ++round) {
        ASSERT_EQ(send(peer, batch.data(), batch.size(), MSG_NOSIGNAL), static_cast<ssize_t>(batch.size()));
        for (int i = 0; i < batchSize; ++i) {
            std::array<std::uint8_t, 4> header {};
            ASSERT_EQ(recv(peer, header.data(), 4, MSG_WAITALL), 4);
            Data payload(header[0] | header[1] << 8 | header[2] << 16 | std::size_t(header[3]) << 24);
            ASSERT_EQ(recv(peer, payload.data(), payload.size(), MSG_WAITALL), static_cast<ssize_t>(payload.size()));
        }
    }
    EXPECT_EQ(delegate->counter->calls, batchSize * batches);
    // A batch arrives in one piece and is read in a turn or two.
    EXPECT_LE(delegate->counter->onLinkThread, 2 * batches);
    close(peer);
    listener->invalidate();
}

// A peer that sends calls and reads none of their replies is read no further once a few MiB of them
// wait unwritten: it waits on its own socket, and this end holds no more of its replies than that and
// the few answers it may have in hand, however large they are. So too when it leaves a call of this end unanswered, only at a
// higher bound. Once it reads them, the connection reads on and answers every call.
TEST(XPCConnectionSharing, APeerThatReadsNoRepliesIsReadNoFurtherUntilItDoes)
{
    Settings::registerClass();
    // What may be answered before the peer reads: the replies the bound lets wait and the calls handed
    // on still to be answered, and what the sockets hold (one more for the one a division leaves out).
    constexpr std::size_t socketsHold = 4 * 1024 * 1024;
    constexpr auto mostAnswered = [](std::size_t bound, std::size_t dataSize) {
        return (bound + socketsHold) / dataSize + detail::XPCChannel::maximumAnswersHandedOn + 1;
    };
    constexpr std::size_t bound = detail::XPCChannel::maximumUnreadAnswerBytes;
    constexpr std::size_t boundAwaiting = detail::XPCChannel::maximumUnreadAnswerBytesAwaitingReplies;
    // Calls echoed with their 64 KiB, many times the replies that may wait; and small calls answered
    // with 1 MiB, read far faster than they are answered, a few of which pass it.
    constexpr std::size_t small = 64 * 1024;
    constexpr std::size_t large = 1024 * 1024;
    struct Case {
        const char* name;
        bool callOfOursPending;
        std::size_t callData;
        std::size_t dataSize;
        std::size_t mostAnswered;
        std::uint64_t calls;
    };
    constexpr Case cases[] = {
        { "nothing of ours pending", false, small, small, mostAnswered(bound, small), 768 },
        { "a call of ours pending", true, small, small, mostAnswered(boundAwaiting, small), 1536 },
        { "1 MiB answers, nothing of ours pending", false, 16, large, mostAnswered(bound, large), 96 },
        { "1 MiB answers, a call of ours pending", true, 16, large, mostAnswered(boundAwaiting, large), 128 },
    };
    for (const auto& item : cases) {
        ASSERT_LT(item.mostAnswered, item.calls / 2) << item.name;
        AcceptingListener accepting;
        auto& [listener, delegate] = accepting;
        const int peer = test::connectRawPeer(listener->endpoint()->descriptor());
        ASSERT_GE(peer, 0);
        // A stall fails the test instead of hanging it.
        timeval patience { 60, 0 };
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->connection(0) != nullptr; }));
        if (item.dataSize != item.callData) {
            auto recorder = delegate->recorder(0);
            std::lock_guard lock(recorder->mutex);
            recorder->echoAnswer = std::make_shared<const Data>(item.dataSize, 'x');
        }
        if (item.callOfOursPending) {
            // Read, and never answered.
            auto accepted = delegate->connection(0);
            accepted->setRemoteObjectInterface(testInterface());
            accepted->remoteObjectProxy()->send("ping:", { std::int64_t { 1 } }, [](auto) {});
            ASSERT_NE(RawListener::readCallId(peer), 0u) << item.name;
        }
        auto settings = std::make_shared<Settings>();
        XPCMessage call { XPCMessage::Type::call, "echo:", 0,
            { 0.5, std::int64_t { 1 }, true, std::optional<Data>(Data(item.callData, 'x')), std::string("x"),
                CMTime { 1, 1, 1, 0 }, settings } };
        std::atomic<std::uint64_t> written { 0 };
        std::thread writer([&] {
            for (std::uint64_t id = 1; id <= item.calls; ++id) {
                call.replyId = id;
                if (!test::writeFrame(peer, XPCMessageCoder::encode(call)))
                    return;
                written = id;
            }
        });

        auto answered = [&] { return delegate->recorder(0) ? delegate->recorder(0)->callCount() : 0; };
        waitUntilStill(
            [&] { return std::make_pair(answered(), written.load()); }, [&] { return answered() > item.mostAnswered; });
        EXPECT_LE(answered(), item.mostAnswered) << item.name << ": calls answered to a peer that read none";
        // Small calls fit the sockets whole.
        if (item.callData == item.dataSize)
            EXPECT_LT(written.load(), item.calls) << item.name;

        std::uint64_t replies = 0;
        Data payload;
        for (; replies < item.calls; ++replies) {
            std::array<std::uint8_t, 4> header {};
            if (recv(peer, header.data(), 4, MSG_WAITALL) != 4)
                break;
            payload.resize(header[0] | header[1] << 8 | header[2] << 16 | std::size_t(header[3]) << 24);
            if (recv(peer, payload.data(), payload.size(), MSG_WAITALL) != static_cast<ssize_t>(payload.size()))
                break;
        }
        if (replies < item.calls)
            shutdown(peer, SHUT_RDWR); // the writer may wait on a socket no one reads now
        writer.join();
        EXPECT_EQ(replies, item.calls) << item.name;
        EXPECT_EQ(answered(), item.calls) << item.name;
        close(peer);
    }
}

// A peer whose calls come faster than they run is read no further while a turn's worth of them waits
// to run: it waits on its own socket. Once they run, the connection reads on, in bursts, and every
// call runs.
TEST(XPCConnectionSharing, APeerWhoseCallsComeFasterThanTheyRunWaitsOnItsOwnSocket)
{
    AcceptingListener accepting;
    auto& [listener, delegate] = accepting;
    const int peer = test::connectRawPeer(listener->endpoint()->descriptor());
    ASSERT_GE(peer, 0);
    // The connection's queue is held, so that its calls wait there, handed on.
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->connection(0) != nullptr; }));
    auto gate = std::make_shared<std::latch>(1);
    delegate->connection(0)->queue()->async([gate] { gate->wait(); });
    // Far more than the sockets hold: 4 MiB of calls.
    constexpr std::uint64_t calls = 4096;
    Data frame = TestEnvelope::ofCall("note:", { std::string(1000, 'x') }).payload();
    auto header = XPCFrame::header(frame.size());
    frame.insert(frame.begin(), header.begin(), header.end());
    std::atomic<std::uint64_t> written { 0 };
    std::thread writer([&] {
        for (std::uint64_t id = 1; id <= calls; ++id) {
            if (send(peer, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
                return;
            written = id;
        }
    });
    auto ran = [&] { return delegate->recorder(0) ? delegate->recorder(0)->callCount() : 0; };
    waitUntilStill([&] { return written.load(); }, [&] { return written.load() == calls; });
    EXPECT_LT(written.load(), calls) << "the connection read every call while none ran";
    EXPECT_EQ(ran(), 0u);

    gate->count_down();
    EXPECT_TRUE(spinMainLoopUntil([&] { return ran() == calls; }, 60)) << ran() << " of " << calls << " calls ran";
    shutdown(peer, SHUT_RDWR); // the writer may wait on a socket no one reads now
    writer.join();
    close(peer);
}

namespace {

// Two connected ends of this process that export objects, answer each other's calls and call each
// other; ended with the object.
struct TwoAnsweringEnds {
    TwoAnsweringEnds()
    {
        Settings::registerClass();
        listener->setDelegate(delegate);
        listener->resume();
        client->setRemoteObjectInterface(testInterface());
        client->setExportedInterface(testInterface());
        client->setExportedObject(clientRecorder);
        client->resume();
        std::atomic<bool> pinged { false };
        client->remoteObjectProxy()->send("ping:", { std::int64_t { 1 } }, [&](auto) { pinged = true; });
        EXPECT_TRUE(spinMainLoopUntil([&] { return pinged.load(); }));
        accepted = delegate->connection(0);
    }
    ~TwoAnsweringEnds()
    {
        client->invalidate();
        if (accepted)
            accepted->invalidate();
        listener->invalidate();
    }
    // Each end calls the other `callsAThread` times with `data` from each of two threads at once.
    void callEachOther(int callsAThread, const std::shared_ptr<const Data>& data)
    {
        auto callFrom = [&](const std::shared_ptr<XPCConnection>& end,
                            const std::shared_ptr<std::atomic<int>>& replies) {
            auto proxy = end->remoteObjectProxy();
            for (int i = 0; i < callsAThread; ++i)
                proxy->send("echo:",
                    { 0.5, std::int64_t { i }, true, data, std::string(), CMTime {}, std::make_shared<Settings>() },
                    [replies](auto) { ++*replies; });
        };
        std::array<std::jthread, 4> callers { std::jthread([&] { callFrom(client, clientReplies); }),
            std::jthread([&] { callFrom(client, clientReplies); }),
            std::jthread([&] { callFrom(accepted, acceptedReplies); }),
            std::jthread([&] { callFrom(accepted, acceptedReplies); }) };
    }

    struct CallingBack : AcceptingDelegate {
        bool shouldAcceptNewConnection(XPCListener& listener, std::shared_ptr<XPCConnection> connection) override
        {
            connection->setRemoteObjectInterface(testInterface());
            return AcceptingDelegate::shouldAcceptNewConnection(listener, std::move(connection));
        }
    };
    std::shared_ptr<CallingBack> delegate = std::make_shared<CallingBack>();
    std::shared_ptr<XPCListener> listener = XPCListener::anonymousListener();
    std::shared_ptr<XPCConnection> client = XPCConnection::make(listener->endpoint());
    std::shared_ptr<XPCConnection> accepted;
    std::shared_ptr<Recorder> clientRecorder = std::make_shared<Recorder>();
    // Counted by replies that may still come once a test gives up: kept by them.
    std::shared_ptr<std::atomic<int>> clientReplies = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> acceptedReplies = std::make_shared<std::atomic<int>>(0);
};

} // namespace

// Two ends that export objects and answer each other's calls with replies far past what may wait
// unread both read on: an end with calls of its own waiting for the peer's replies is held for its
// answers only at the higher bound, which these stay under, so the peer's answers to it drain, and so
// do its own. Every reply arrives, each way.
TEST(XPCConnectionSharing, TwoEndsThatAnswerEachOthersLargeCallsBothReadOn)
{
    TwoAnsweringEnds ends;
    ASSERT_TRUE(ends.accepted);
    // 16 MiB of replies each way, from two threads an end.
    constexpr int callsAThread = 8;
    ends.callEachOther(callsAThread, std::make_shared<const Data>(Data(1024 * 1024, 'x')));
    constexpr int calls = 2 * callsAThread;
    EXPECT_TRUE(spinMainLoopUntil([&] { return *ends.clientReplies == calls && *ends.acceptedReplies == calls; }, 60))
        << ends.clientReplies->load() << " and " << ends.acceptedReplies->load() << " of " << calls << " replies";
}

// Two ends that each leave more of the other's answers unread than the higher bound wait for each
// other for good: each says so once it has been held both ways for heldBothWaysTellAfter, and says it
// once. Both ends are this process, which neither names as its peer.
TEST(XPCConnectionSharing, TwoEndsThatLeaveEachOthersAnswersUnreadSaySoOnce)
{
    auto pacing = std::make_shared<test::HeldPacing>();
    test::ScopedBackend pacingInstalled(pacing);
    LogCapture log;
    TwoAnsweringEnds ends;
    ASSERT_TRUE(ends.accepted);
    // 64 MiB of replies each way, twice the higher bound.
    constexpr int callsAThread = 32;
    ends.callEachOther(callsAThread, std::make_shared<const Data>(Data(1024 * 1024, 'x')));
    auto replies = [&] { return std::make_pair(ends.clientReplies->load(), ends.acceptedReplies->load()); };
    const auto all = std::make_pair(2 * callsAThread, 2 * callsAThread);
    const std::string told = "have read none of each other's answers";
    // The stall is what the line says: the pacing clock goes on a second at a time, each a fifth of a
    // second or more, until an end says it (or every reply came). An end held both ways only while the
    // other is slow to read is read again long before that clock has run the bound (two seconds).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (log.count(told) == 0 && replies() != all && std::chrono::steady_clock::now() < giveUp) {
        pacing->advance(std::chrono::seconds(1));
        pacing->fire();
        spinMainLoopUntil([&] { return log.count(told) > 0 || replies() == all; }, 0.2);
    }
    ASSERT_NE(replies(), all) << "the two ends did not stall";
    ASSERT_GE(log.count(told), 1u) << "no end said so";
    auto delays = pacing->takeDelays();
    EXPECT_NE(std::find(delays.begin(), delays.end(), detail::XPCChannel::heldBothWaysTellAfter), delays.end());

    // The other end's line, held back by the pacing of such lines, and no further one at later looks.
    for (int i = 0; i < 4; ++i) {
        pacing->advance(detail::XPCChannel::heldBothWaysTellAfter);
        pacing->fire();
    }
    EXPECT_LE(log.count(told), 2u) << "an end told it more than once";
    for (const auto& message : log.messages())
        if (message.find(told) != std::string::npos)
            EXPECT_EQ(message.find("(process "), std::string::npos) << message;
}
