#include "XPCTestSupport.hpp"

#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/PeersOfAnotherUser.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/XPCConnectionFaults.hpp"
#include "Platform/XPC/Detail/XPCChannel.hpp"
#include "Platform/XPC/Detail/XPCIOLoop.hpp"
#include "Platform/XPC/XPCListener.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <latch>
#include <new>
#include <stdexcept>
#include <thread>

using namespace platform;
using namespace xpctest;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;

namespace {

// Accepts every connection, exporting a Recorder.
struct AcceptingDelegate : XPCListenerDelegate {
    std::mutex mutex;
    std::vector<std::shared_ptr<XPCConnection>> connections;
    std::vector<std::shared_ptr<Recorder>> recorders;
    std::shared_ptr<std::atomic<int>> invalidationCount = std::make_shared<std::atomic<int>>(0);
    bool resumeConnections = true;
    std::shared_ptr<std::latch> gate; // handed to each recorder
    int invalidations() const { return invalidationCount->load(); }

    bool shouldAcceptNewConnection(XPCListener&, std::shared_ptr<XPCConnection> connection) override
    {
        auto recorder = std::make_shared<Recorder>();
        recorder->expectedQueue = connection->queue();
        recorder->gate = gate;
        connection->setExportedInterface(testInterface());
        connection->setExportedObject(recorder);
        connection->setInvalidationHandler([count = invalidationCount] { ++*count; });
        {
            // Recorded before it resumes: a test that sees an answer finds the recorder that gave it.
            std::lock_guard lock(mutex);
            connections.push_back(connection);
            recorders.push_back(recorder);
        }
        if (resumeConnections)
            connection->resume();
        return true;
    }
    std::shared_ptr<Recorder> recorder(std::size_t index)
    {
        std::lock_guard lock(mutex);
        return index < recorders.size() ? recorders[index] : nullptr;
    }
    std::shared_ptr<XPCConnection> connection(std::size_t index)
    {
        std::lock_guard lock(mutex);
        return index < connections.size() ? connections[index] : nullptr;
    }
};

class XPCConnectionTest : public ::testing::Test {
protected:
    // Tests read the line of each message dropped; the pacing of those lines is a test of its own.
    test::ScopedBackend<test::HastyPacing> hastyPacing { std::make_shared<test::HastyPacing>() };

    void SetUp() override
    {
        Settings::registerClass();
        listener = XPCListener::anonymousListener();
        delegate = std::make_shared<AcceptingDelegate>();
        listener->setDelegate(delegate);
        listener->resume();
    }
    void TearDown() override
    {
        listener->invalidate();
        std::lock_guard lock(delegate->mutex);
        for (auto& connection : delegate->connections)
            connection->invalidate();
    }

    std::shared_ptr<XPCConnection> connect()
    {
        auto connection = XPCConnection::make(listener->endpoint());
        connection->setRemoteObjectInterface(testInterface());
        return connection;
    }

    // A raw stream into the listener, for writing bytes no proxy would write.
    int rawConnect()
    {
        const int fd = test::connectRawPeer(listener->endpoint()->descriptor());
        EXPECT_GE(fd, 0);
        return fd;
    }
    static void writeFrame(int fd, const Data& payload)
    {
        auto header = XPCFrame::header(payload.size());
        ASSERT_EQ(write(fd, header.data(), header.size()), 4);
        if (!payload.empty()) {
            ASSERT_EQ(write(fd, payload.data(), payload.size()), static_cast<ssize_t>(payload.size()));
        }
    }

    std::shared_ptr<XPCListener> listener;
    std::shared_ptr<AcceptingDelegate> delegate;
};

} // namespace

TEST_F(XPCConnectionTest, CallsArriveInOrderOneAtATimeAndRepliesRunOnceOnTheConnectionQueue)
{
    auto connection = connect();
    auto proxy = connection->remoteObjectProxy();
    constexpr int kCalls = 400;
    std::mutex mutex;
    std::vector<std::int64_t> answers;
    std::atomic<bool> replyOffQueue { false };
    // Calls sent before resume wait for it.
    for (int i = 0; i < kCalls; ++i) {
        if (i == 10)
            connection->resume();
        proxy->send("ping:", { std::int64_t { i } }, [&, connection](std::vector<XPCArgumentValue> reply) {
            if (!connection->queue()->isCurrent())
                replyOffQueue = true;
            std::lock_guard lock(mutex);
            answers.push_back(std::get<std::int64_t>(reply[0]));
        });
    }
    ASSERT_TRUE(spinMainLoopUntil([&] {
        std::lock_guard lock(mutex);
        return answers.size() == kCalls;
    }));
    auto recorder = delegate->recorder(0);
    ASSERT_TRUE(recorder);
    std::lock_guard lock(recorder->mutex);
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(recorder->numbers[i], i);
        EXPECT_EQ(answers[i], i + 1);
    }
    EXPECT_FALSE(recorder->overlapped);
    EXPECT_FALSE(recorder->offQueue);
    EXPECT_FALSE(replyOffQueue);
    connection->invalidate();
}

TEST_F(XPCConnectionTest, EchoCarriesEveryKindAcrossTheSocket)
{
    auto connection = connect();
    connection->resume();
    auto settings = std::make_shared<Settings>();
    settings->count = 99;
    std::atomic<bool> done { false };
    std::vector<XPCArgumentValue> answer;
    connection->remoteObjectProxy()->send("echo:",
        { 0.5, std::int64_t { 2 }, false, std::optional<Data> {}, std::string("ä"), CMTime { 1, 600, 1, 0 }, settings },
        [&](std::vector<XPCArgumentValue> reply) {
            answer = std::move(reply);
            done = true;
        });
    ASSERT_TRUE(spinMainLoopUntil([&] { return done.load(); }));
    EXPECT_FALSE(std::get<std::optional<Data>>(answer[3]).has_value());
    EXPECT_EQ(std::get<std::string>(answer[4]), "ä");
    EXPECT_EQ(std::dynamic_pointer_cast<Settings>(std::get<std::shared_ptr<XPCSecureCoding>>(answer[6]))->count, 99);
    connection->invalidate();
}

// A large shared buffer crosses the socket as often as it is sent, and the link lets go of it once the
// bytes are written.
TEST_F(XPCConnectionTest, SharedDataCrossesTheSocketAndIsReleasedOnceWritten)
{
    auto connection = connect();
    connection->resume();
    Data bytes(3 * 1024 * 1024 + 17);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 4096);
    auto shared = std::make_shared<const Data>(bytes);
    std::atomic<int> answered { 0 };
    std::atomic<int> wrong { 0 };
    for (int i = 0; i < 3; ++i) {
        connection->remoteObjectProxy()->send(
            "echo:", { 0.5, std::int64_t { i }, true, shared, std::string(), CMTime {}, std::make_shared<Settings>() },
            [&](std::vector<XPCArgumentValue> reply) {
                if (std::get<std::optional<Data>>(reply[3]) != bytes)
                    ++wrong;
                ++answered;
            });
    }
    ASSERT_TRUE(spinMainLoopUntil([&] { return answered.load() == 3; }));
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(*shared, bytes);
    EXPECT_TRUE(spinMainLoopUntil([&] { return shared.use_count() == 1; }));
    connection->invalidate();
}

TEST_F(XPCConnectionTest, PeerLossInvalidatesOnceAndDropsPendingRepliesUnrun)
{
    auto connection = connect();
    std::atomic<int> invalidations { 0 };
    std::atomic<bool> handlerOffQueue { false };
    connection->setInvalidationHandler([&, queue = connection->queue()] {
        if (!queue->isCurrent())
            handlerOffQueue = true;
        ++invalidations;
    });
    connection->resume();
    auto capture = std::make_shared<int>(1);
    std::weak_ptr<int> watch = capture;
    std::atomic<bool> replyRan { false };
    connection->remoteObjectProxy()->send(
        "never", {}, [capture, &replyRan](std::vector<XPCArgumentValue>) { replyRan = true; });
    capture.reset();
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0) && delegate->recorder(0)->callCount() == 1; }));

    delegate->connection(0)->invalidate(); // the peer goes away
    ASSERT_TRUE(spinMainLoopUntil([&] { return invalidations == 1 && delegate->invalidations() == 1; }));
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(replyRan);
    EXPECT_FALSE(handlerOffQueue);

    connection->invalidate();
    connection->invalidate();
    // A message after invalidation is dropped and its reply released at once.
    auto late = std::make_shared<int>(2);
    std::weak_ptr<int> lateWatch = late;
    connection->remoteObjectProxy()->send("never", {}, [late](std::vector<XPCArgumentValue>) {});
    late.reset();
    EXPECT_TRUE(lateWatch.expired());
    auto marker = std::make_shared<std::atomic<bool>>(false);
    connection->queue()->async([marker] { *marker = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return marker->load(); }));
    EXPECT_EQ(invalidations, 1);
}

TEST_F(XPCConnectionTest, InterruptionDropsRepliesAndReconnects)
{
    auto connection = connect();
    std::atomic<int> interruptions { 0 }, invalidations { 0 };
    connection->setInterruptionHandler([&] { ++interruptions; });
    connection->setInvalidationHandler([&] { ++invalidations; });
    connection->resume();
    std::atomic<bool> replyRan { false };
    auto proxy = connection->remoteObjectProxy();
    proxy->send("never", {}, [&](std::vector<XPCArgumentValue>) { replyRan = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0) && delegate->recorder(0)->callCount() == 1; }));

    platform::test::XPCConnectionFaults::interruptTransport(*connection);
    ASSERT_TRUE(spinMainLoopUntil([&] { return interruptions == 1 && delegate->invalidations() == 1; }));

    std::atomic<std::int64_t> answer { 0 };
    proxy->send("ping:", { std::int64_t { 41 } },
        [&](std::vector<XPCArgumentValue> reply) { answer = std::get<std::int64_t>(reply[0]); });
    ASSERT_TRUE(spinMainLoopUntil([&] { return answer == 42; }));
    EXPECT_FALSE(replyRan);
    EXPECT_EQ(invalidations, 0);
    connection->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return invalidations == 1; }));
    EXPECT_EQ(interruptions, 1);
}

TEST_F(XPCConnectionTest, SendsNeverBlockWhenThePeerDoesNotRead)
{
    delegate->resumeConnections = false; // accepted but never read
    auto connection = connect();
    connection->resume();
    auto proxy = connection->remoteObjectProxy();
    for (int i = 0; i < 64; ++i) {
        proxy->send("echo:",
            { 0.0, std::int64_t { i }, true, std::optional<Data>(Data(1 << 20, 7)), std::string(), CMTime {},
                std::make_shared<Settings>() },
            nullptr);
    }
    SUCCEED(); // reaching here is the point: 64 MB were queued without waiting for the reader
    connection->invalidate();
}

TEST_F(XPCConnectionTest, HostileFramesAreDroppedAndLoggedWhileTheConnectionKeepsWorking)
{
    LogCapture log;
    int fd = rawConnect();
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0) != nullptr; }));
    auto recorder = delegate->recorder(0);

    auto call = [](const char* selector, ValueArray arguments, std::uint64_t id = 0) {
        return TestEnvelope::ofCall(selector, arguments, id).payload();
    };
    auto foreignObject = XPCKeyedArchiver::archivedValue(Settings {});
    writeFrame(fd, Data { 0xde, 0xad, 0xbe, 0xef });
    writeFrame(fd, call("launchMissiles", {}));
    writeFrame(fd, call("ping:", { "not a number" }, 1));
    writeFrame(fd, call("ping:", { 5 })); // answering selector without a reply id
    writeFrame(fd, call("strict:", { foreignObject }));
    writeFrame(fd, call("note:", { "still here" }));
    ASSERT_TRUE(spinMainLoopUntil([&] { return recorder->callCount() == 1; }));
    {
        std::lock_guard lock(recorder->mutex);
        EXPECT_EQ(recorder->calls, std::vector<std::string> { "note:" });
    }
    EXPECT_TRUE(log.contains("undecodable message"));
    EXPECT_TRUE(log.contains("dropped a call of launchMissiles"));
    EXPECT_TRUE(log.contains("is not of kind int64"));
    EXPECT_TRUE(log.contains("reply does not match"));
    EXPECT_TRUE(log.contains("\"TestSettings\" is not allowed"));

    // A length prefix over the cap ends that connection, with a log line; others are unaffected.
    std::uint8_t oversized[] = { 0xff, 0xff, 0xff, 0xff };
    ASSERT_EQ(write(fd, oversized, 4), 4);
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->invalidations() == 1; }));
    EXPECT_TRUE(log.contains("refused a frame of 4294967295 bytes"));
    close(fd);

    auto connection = connect();
    connection->resume();
    std::atomic<bool> answered { false };
    connection->remoteObjectProxy()->send("ping:", { std::int64_t { 1 } }, [&](auto) { answered = true; });
    EXPECT_TRUE(spinMainLoopUntil([&] { return answered.load(); }));
    connection->invalidate();
}

// A peer that floods the connection with messages it drops fills the log with a line a second of
// each kind, each saying how many it speaks for; those after the last line are told once the second
// has passed, or at the connection's end.
TEST_F(XPCConnectionTest, AFloodOfDroppedMessagesIsLoggedAboutOnceASecondOfEachKindWithACount)
{
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    LogCapture log;
    int fd = rawConnect();
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0) != nullptr; }));
    auto recorder = delegate->recorder(0);
    const auto unknownCall = TestEnvelope::ofCall("launchMissiles", {}).payload();
    const Data undecodable { 0xde, 0xad, 0xbe, 0xef };
    // Each burst ends with a call that is served, so that all before it have been handled.
    auto flood = [&](int count) {
        for (int i = 0; i < count; ++i) {
            writeFrame(fd, unknownCall);
            writeFrame(fd, undecodable);
        }
        const auto served = recorder->callCount() + 1;
        writeFrame(fd, TestEnvelope::ofCall("note:", { "still here" }).payload());
        return spinMainLoopUntil([&] { return recorder->callCount() == served; });
    };

    ASSERT_TRUE(flood(5000));
    EXPECT_EQ(log.count("dropped a call of launchMissiles"), 1u);
    EXPECT_EQ(log.count("dropped an undecodable message"), 1u);

    pacing->advance(std::chrono::milliseconds(999));
    ASSERT_TRUE(flood(1));
    EXPECT_EQ(log.count("dropped a call of launchMissiles"), 1u);

    pacing->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(flood(1));
    EXPECT_EQ(log.count("dropped a call of launchMissiles"), 2u);
    EXPECT_EQ(log.count("dropped an undecodable message"), 2u);
    for (auto kind : { "dropped a call of launchMissiles", "dropped an undecodable message" }) {
        auto messages = log.messages();
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                      [&](const std::string& message) {
                          return message.find(kind) != std::string::npos
                              && message.find("(5000 more like it since the last such line)") != std::string::npos;
                      }),
            1)
            << kind;
    }

    ASSERT_TRUE(flood(3));
    EXPECT_EQ(log.count("(3 like it since the last such line)"), 0u);
    pacing->advance(std::chrono::seconds(1));
    pacing->fire();
    EXPECT_EQ(log.count("(3 like it since the last such line)"), 2u);
    ASSERT_TRUE(flood(2));
    // The connection's end writes nothing: its listener's other connections share its pace. The
    // interval's end writes what it held back.
    close(fd);
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->invalidations() == 1; }));
    EXPECT_EQ(log.count("(2 like it since the last such line)"), 0u);
    pacing->advance(std::chrono::seconds(1));
    pacing->fire();
    EXPECT_EQ(log.count("(2 like it since the last such line)"), 2u);
    EXPECT_EQ(log.count("dropped a call of launchMissiles"), 4u);
    EXPECT_EQ(log.count("dropped an undecodable message"), 4u);
}

// A peer that reads every call and answers none: the replies waiting stay bounded, the oldest given up
// unrun, each said (the fixture's clock paces no line), and a call that is answered still is.
TEST_F(XPCConnectionTest, APeerThatNeverAnswersHoldsBoundedRepliesTheOldestGivenUp)
{
    LogCapture log;
    auto connection = connect();
    connection->resume();
    auto proxy = connection->remoteObjectProxy();
    constexpr std::size_t extra = 3;
    std::vector<std::weak_ptr<int>> watches;
    std::atomic<int> ran { 0 };
    for (std::size_t i = 0; i < XPCConnection::maximumPendingReplies + extra; ++i) {
        auto capture = std::make_shared<int>(0);
        watches.push_back(capture);
        proxy->send("never", {}, [capture, &ran](std::vector<XPCArgumentValue>) { ++ran; });
    }
    for (std::size_t i = 0; i < watches.size(); ++i)
        EXPECT_EQ(watches[i].expired(), i < extra) << i;
    EXPECT_EQ(log.count("gave up waiting for the oldest reply"), extra);

    std::atomic<std::int64_t> answer { 0 };
    proxy->send("ping:", { std::int64_t { 41 } },
        [&](std::vector<XPCArgumentValue> values) { answer = std::get<std::int64_t>(values.at(0)); });
    EXPECT_TRUE(spinMainLoopUntil([&] { return answer == 42; }));
    EXPECT_EQ(ran, 0);
    connection->invalidate();
}

namespace {

// An object the encoder cannot archive: a call carrying it never leaves.
struct Unencodable : XPCSecureCoding {
    std::string className() const override { return "TestSettings"; }
    void encode(XPCKeyedArchiver&) const override
    {
        throw Error::withDescription(XPCErrorDomain, 1, "cannot be archived");
    }
};

std::vector<XPCArgumentValue> echoArguments(std::shared_ptr<XPCSecureCoding> object)
{
    return { 1.0, std::int64_t { 2 }, true, std::optional<Data>(), std::string("x"), CMTime { 1, 600, 1, 0 },
        std::move(object) };
}

} // namespace

// The oldest call waiting is given up only for a call that left, its sender told once on the
// connection's queue and its reply never run, and the line that says so is written with the
// connection free for the reading thread.
TEST_F(XPCConnectionTest, TheOldestCallIsGivenUpOnlyForACallThatLeftAndItsSenderIsTold)
{
    LogCapture log;
    auto connection = connect();
    connection->resume();
    auto proxy = connection->remoteObjectProxy();
    // Another thread asks the connection for its state as the line is written: it must not wait.
    std::atomic<int> lineWrittenUnderTheLock { 0 };
    const int observer = addLogObserver([&](const LogEntry& entry) {
        if (entry.message.find("gave up waiting for the oldest reply") == std::string::npos)
            return;
        auto answered = std::make_shared<std::promise<void>>();
        auto asked = answered->get_future();
        std::thread([connection, answered] {
            connection->isInvalidated();
            answered->set_value();
        }).detach();
        if (asked.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
            ++lineWrittenUnderTheLock;
    });
    std::atomic<int> ran { 0 };
    std::mutex toldMutex;
    std::vector<std::size_t> told;
    std::atomic<bool> toldOffQueue { false };
    auto send = [&](std::size_t index) {
        proxy->send(
            "never", {}, [&ran](std::vector<XPCArgumentValue>) { ++ran; },
            [&, index, queue = connection->queue()] {
                if (!queue->isCurrent())
                    toldOffQueue = true;
                std::lock_guard lock(toldMutex);
                told.push_back(index);
            });
    };
    for (std::size_t i = 0; i < XPCConnection::maximumPendingReplies; ++i)
        send(i);
    // Refused before it leaves: it gives up nobody's reply.
    proxy->send("echo:", echoArguments(std::make_shared<Unencodable>()));
    EXPECT_TRUE(log.contains("cannot encode echo:"));
    constexpr std::size_t extra = 3;
    for (std::size_t i = 0; i < extra; ++i)
        send(XPCConnection::maximumPendingReplies + i);
    EXPECT_EQ(log.count("gave up waiting for the oldest reply"), extra);
    auto marker = std::make_shared<std::atomic<bool>>(false);
    connection->queue()->async([marker] { *marker = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return marker->load(); }));
    {
        std::lock_guard lock(toldMutex);
        EXPECT_EQ(told, (std::vector<std::size_t> { 0, 1, 2 }));
    }
    EXPECT_FALSE(toldOffQueue);
    removeLogObserver(observer);
    EXPECT_EQ(lineWrittenUnderTheLock, 0);
    EXPECT_EQ(ran, 0);
    connection->invalidate();
}

// A sender that gives up each call it sent to a silent peer, and sends another, has the link forget
// them: a call it still waits for is never given up however many follow, and its late reply runs,
// while a forgotten call's reply does not, nor is it logged as a peer's fault.
TEST_F(XPCConnectionTest, CallsTheirSenderGivesUpAreForgottenAndCountTowardNoBound)
{
    LogCapture log;
    auto connection = connect();
    connection->resume();
    auto proxy = connection->remoteObjectProxy();
    std::atomic<bool> awaitedRan { false };
    std::atomic<bool> awaitedGivenUp { false };
    proxy->send(
        "never", {}, [&](std::vector<XPCArgumentValue>) { awaitedRan = true; }, [&] { awaitedGivenUp = true; });
    std::atomic<int> forgottenRan { 0 };
    XPCPendingCall latest;
    for (std::size_t i = 0; i < 3 * XPCConnection::maximumPendingReplies; ++i) {
        latest.forget();
        latest = proxy->send("never", {}, [&](std::vector<XPCArgumentValue>) { ++forgottenRan; });
    }
    latest.forget();
    const auto calls = 3 * XPCConnection::maximumPendingReplies + 1;
    ASSERT_TRUE(
        spinMainLoopUntil([&] { return delegate->recorder(0) && delegate->recorder(0)->callCount() == calls; }));
    EXPECT_EQ(log.count("gave up waiting for the oldest reply"), 0u);

    auto recorder = delegate->recorder(0);
    std::vector<XPCReply> unanswered;
    {
        std::lock_guard lock(recorder->mutex);
        unanswered = recorder->unanswered;
    }
    ASSERT_EQ(unanswered.size(), calls);
    unanswered.back()({});
    unanswered.front()({});
    ASSERT_TRUE(spinMainLoopUntil([&] { return awaitedRan.load(); }));
    EXPECT_FALSE(awaitedGivenUp);
    EXPECT_EQ(forgottenRan, 0);
    EXPECT_EQ(log.count("dropped a reply to an unknown call"), 0u);
    connection->invalidate();
}

// Drops are paced across the connections of one listener: a peer that connects again and again, each
// connection sending what is dropped and ending, writes a line a second of each kind, with its count,
// not one for each connection.
TEST_F(XPCConnectionTest, DropsArePacedAcrossTheConnectionsOfOneListener)
{
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    LogCapture log;
    const auto unknownCall = TestEnvelope::ofCall("launchMissiles", {}).payload();
    constexpr int connections = 40;
    for (int i = 0; i < connections; ++i) {
        int fd = rawConnect();
        writeFrame(fd, unknownCall);
        close(fd);
    }
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->invalidations() == connections; }));
    EXPECT_EQ(log.count("dropped a call of launchMissiles"), 1u);
    pacing->advance(std::chrono::seconds(1));
    pacing->fire();
    EXPECT_EQ(log.count("dropped a call of launchMissiles"), 2u);
    EXPECT_EQ(log.count("(" + std::to_string(connections - 1) + " of its kind since the last such line"), 1u);
}

TEST_F(XPCConnectionTest, DeeplyNestedFramesAreRefusedWhileOtherConnectionsAreServed)
{
    LogCapture log;
    int fd = rawConnect();
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0) != nullptr; }));
    // A call whose argument is 100,000 nested arrays, about 900 KB: well under the frame cap.
    auto nested = nestedBinaryArrays(100'000);
    auto envelope = TestEnvelope {}.byte(TestEnvelope::call).u64(0).text("strict:").u32(1).list(nested);
    const Data bytes = lengthPrefixed(envelope.u32(0).payload());
    constexpr int frames = 8;
    std::thread writer([&] {
        for (int i = 0; i < frames; ++i) {
            for (std::size_t sent = 0; sent < bytes.size();) {
                auto written = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (written <= 0)
                    return;
                sent += static_cast<std::size_t>(written);
            }
        }
    });
    // Another connection is answered while the deep frames arrive.
    auto connection = connect();
    connection->resume();
    std::atomic<int> answers { 0 };
    for (int i = 0; i < 20; ++i)
        connection->remoteObjectProxy()->send("ping:", { std::int64_t { i } }, [&](auto) { ++answers; });
    EXPECT_TRUE(spinMainLoopUntil([&] { return answers == 20; }));
    writer.join();
    ASSERT_TRUE(spinMainLoopUntil([&] {
        auto messages = log.messages();
        return std::count_if(messages.begin(), messages.end(), [](auto& message) {
            return message.find("dropped a call of strict:") != std::string::npos
                && message.find("Argument 0 is not a binary property list") != std::string::npos;
        }) == frames;
    }));
    // The refusing connection itself goes on working.
    writeFrame(fd, TestEnvelope::ofCall("note:", { "still here" }).payload());
    EXPECT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0)->callCount() == 1; }));
    close(fd);
    connection->invalidate();
}

// Frames of a few kilobytes whose lists share arrays (each list some 2^18 objects once followed), and a
// frame near the cap of one-byte arguments, are refused with their reasons before any argument is built,
// a message whose reading runs out of memory is dropped, and the connection goes on with the next message.
TEST_F(XPCConnectionTest, AmplifyingFramesAreRefusedBeforeTheirArgumentsAreRead)
{
    LogCapture log;
    int fd = rawConnect();
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0) != nullptr; }));
    const auto list = test::sharedDoublingArrays(17);
    auto withLists = [&](TestEnvelope envelope, std::uint32_t count) {
        envelope.u32(count);
        for (std::uint32_t i = 0; i < count; ++i)
            envelope.list(list);
        return envelope.u32(0).payload();
    };
    auto call = [](const char* selector) { return TestEnvelope {}.byte(TestEnvelope::call).u64(0).text(selector); };
    struct Case {
        Data payload;
        const char* reason;
    } cases[] = {
        { withLists(call("strict:"), 20), "has 20 arguments, more than 16" },
        { withLists(call("launchMissiles"), 16), "the selector is not in TestProtocol" },
        { withLists(call("strict:"), 2), "Expected 1 arguments, got 2" },
        { withLists(call("note:"), 1), "Argument 0 is not of kind string" },
        { withLists(TestEnvelope {}.byte(TestEnvelope::reply).u64(77), 16), "reply to an unknown call" },
    };
    for (auto& c : cases)
        writeFrame(fd, c.payload);
    // Memory that runs out while a message is read drops that message only.
    XPCClassRegistry::registerClass(
        "OtherClass", [](const XPCKeyedUnarchiver&) -> std::shared_ptr<XPCSecureCoding> { throw std::bad_alloc(); });
    Value exhausting(ValueDictionary { { "class", "OtherClass" }, { "values", ValueDictionary {} } });
    writeFrame(fd, TestEnvelope::ofCall("strict:", { exhausting }).payload());
    // One-byte arguments up to the frame's cap: the count alone refuses them.
    const std::uint32_t flags = XPCFrame::maximumPayloadSize - 64;
    Data many = call("note:").u32(flags).bytes;
    many.resize(many.size() + flags, 4);
    const Data frame = lengthPrefixed(lengthPrefixed(many));
    for (std::size_t sent = 0; sent < frame.size();) {
        auto written = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(written, 0);
        sent += static_cast<std::size_t>(written);
    }
    writeFrame(fd, TestEnvelope::ofCall("note:", { "still here" }).payload());
    auto recorder = delegate->recorder(0);
    ASSERT_TRUE(spinMainLoopUntil([&] { return recorder->callCount() == 1; }));
    {
        std::lock_guard lock(recorder->mutex);
        EXPECT_EQ(recorder->calls, std::vector<std::string> { "note:" });
    }
    for (auto& c : cases)
        EXPECT_TRUE(log.contains(c.reason)) << c.reason;
    EXPECT_TRUE(log.contains("has " + std::to_string(flags) + " arguments, more than 16"));
    EXPECT_TRUE(log.contains("not enough memory to read its arguments"));
    EXPECT_EQ(delegate->invalidations(), 0);
    close(fd);
}

TEST_F(XPCConnectionTest, ListenerRefusesAPeerOfAnotherUser)
{
    LogCapture log;
    test::PeersOfAnotherUser foreign;
    auto connection = connect();
    std::atomic<bool> invalidated { false };
    connection->setInvalidationHandler([&] { invalidated = true; });
    connection->resume();
    ASSERT_TRUE(spinMainLoopUntil([&] { return invalidated.load(); }));
    EXPECT_TRUE(log.contains("refused a connection to a listener"));
    EXPECT_EQ(delegate->recorder(0), nullptr);
}

TEST_F(XPCConnectionTest, AnInvalidatedListenerTurnsNewConnectionsAway)
{
    LogCapture log;
    listener->invalidate();
    auto connection = connect();
    std::atomic<bool> invalidated { false };
    connection->setInvalidationHandler([&] { invalidated = true; });
    connection->resume();
    EXPECT_TRUE(spinMainLoopUntil([&] { return invalidated.load(); }));
}

// Frames are run by the IO thread when the connection's queue is idle and by a worker behind a busy
// queue: switching between the two must keep the order and never run two blocks at once.
TEST_F(XPCConnectionTest, CallsKeepTheirOrderAsDeliveryMovesBetweenTheIOThreadAndAWorker)
{
    auto connection = connect();
    connection->resume();
    auto proxy = connection->remoteObjectProxy();
    std::mutex mutex;
    std::vector<std::int64_t> answers;
    std::atomic<bool> replyOffQueue { false };
    auto ping = [&](std::int64_t value) {
        proxy->send("ping:", { value }, [&, connection](std::vector<XPCArgumentValue> reply) {
            if (!connection->queue()->isCurrent())
                replyOffQueue = true;
            std::lock_guard lock(mutex);
            answers.push_back(std::get<std::int64_t>(reply[0]));
        });
    };
    auto answered = [&](std::size_t count) {
        return spinMainLoopUntil([&] {
            std::lock_guard lock(mutex);
            return answers.size() == count;
        });
    };
    ping(0);
    ASSERT_TRUE(answered(1));
    auto recorder = delegate->recorder(0);
    auto server = delegate->connection(0);
    ASSERT_TRUE(recorder && server);

    // A block of the server's own holds its queue; it counts as a running call for the recorder.
    auto release = std::make_shared<std::latch>(1);
    std::atomic<bool> holding { false };
    server->queue()->async([recorder, release, &holding] {
        ++recorder->running;
        holding = true;
        release->wait();
        --recorder->running;
    });
    ASSERT_TRUE(spinMainLoopUntil([&] { return holding.load(); }));
    for (int i = 1; i <= 100; ++i)
        ping(i);
    release->count_down();
    for (int i = 101; i <= 300; ++i)
        ping(i);
    ASSERT_TRUE(answered(301));

    std::lock_guard lock(recorder->mutex);
    ASSERT_EQ(recorder->numbers.size(), 301u);
    for (std::size_t i = 0; i < 301; ++i) {
        EXPECT_EQ(recorder->numbers[i], static_cast<std::int64_t>(i));
        EXPECT_EQ(answers[i], static_cast<std::int64_t>(i) + 1);
    }
    EXPECT_FALSE(recorder->overlapped);
    EXPECT_FALSE(recorder->offQueue);
    EXPECT_FALSE(replyOffQueue);
    connection->invalidate();
}

TEST_F(XPCConnectionTest, ACallThatTakesLongHoldsBackOnlyItsOwnConnection)
{
    auto gate = std::make_shared<std::latch>(1);
    delegate->gate = gate;
    auto held = connect();
    held->resume();
    held->remoteObjectProxy()->send("note:", { std::string("wait") });
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0) && delegate->recorder(0)->holding.load(); }));
    std::atomic<std::int64_t> heldAnswer { 0 };
    held->remoteObjectProxy()->send("ping:", { std::int64_t { 7 } },
        [&](std::vector<XPCArgumentValue> reply) { heldAnswer = std::get<std::int64_t>(reply[0]); });

    auto other = connect();
    other->resume();
    std::atomic<std::int64_t> otherAnswer { 0 };
    other->remoteObjectProxy()->send("ping:", { std::int64_t { 1 } },
        [&](std::vector<XPCArgumentValue> reply) { otherAnswer = std::get<std::int64_t>(reply[0]); });
    EXPECT_TRUE(spinMainLoopUntil([&] { return otherAnswer == 2; }));
    EXPECT_EQ(heldAnswer, 0);

    gate->count_down();
    EXPECT_TRUE(spinMainLoopUntil([&] { return heldAnswer == 8; }));
    EXPECT_FALSE(delegate->recorder(0)->overlapped);
    held->invalidate();
    other->invalidate();
}

// Invalidating both ends while a call and a reply are being run: the invalidation handlers wait for
// them, run once, and nothing is delivered after them.
TEST_F(XPCConnectionTest, InvalidationWhileACallAndAReplyAreRunningWaitsForThem)
{
    auto gate = std::make_shared<std::latch>(1);
    delegate->gate = gate;
    auto connection = connect();
    std::atomic<int> clientInvalidations { 0 };
    std::atomic<bool> replyRunning { false };
    std::atomic<bool> clientEndedDuringReply { false };
    connection->setInvalidationHandler([&] {
        if (replyRunning)
            clientEndedDuringReply = true;
        ++clientInvalidations;
    });
    connection->resume();
    auto proxy = connection->remoteObjectProxy();

    // The client's reply callback holds its queue; a second reply is already on its way.
    auto replyGate = std::make_shared<std::latch>(1);
    std::atomic<bool> secondReplyRan { false };
    proxy->send("ping:", { std::int64_t { 1 } }, [&, replyGate](std::vector<XPCArgumentValue>) {
        replyRunning = true;
        replyGate->wait();
        replyRunning = false;
    });
    proxy->send("ping:", { std::int64_t { 2 } }, [&](std::vector<XPCArgumentValue>) { secondReplyRan = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return replyRunning.load(); }));

    // The server's handler is held inside a call when its connection is invalidated.
    proxy->send("note:", { std::string("wait") });
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0) && delegate->recorder(0)->holding.load(); }));
    auto recorder = delegate->recorder(0);
    auto server = delegate->connection(0);
    std::atomic<int> serverInvalidations { 0 };
    std::atomic<bool> serverEndedDuringCall { false };
    server->setInvalidationHandler([&, recorder] {
        if (recorder->running != 0)
            serverEndedDuringCall = true;
        ++serverInvalidations;
    });
    proxy->send("note:", { std::string("after") });
    server->invalidate();
    connection->invalidate();

    gate->count_down();
    replyGate->count_down();
    ASSERT_TRUE(spinMainLoopUntil([&] { return serverInvalidations == 1 && clientInvalidations == 1; }));
    EXPECT_FALSE(serverEndedDuringCall);
    EXPECT_FALSE(clientEndedDuringReply);
    EXPECT_FALSE(secondReplyRan);
    // Both queues have run everything submitted to them; still one invalidation each, nothing after.
    for (auto& queue : { connection->queue(), server->queue() }) {
        auto marker = std::make_shared<std::atomic<bool>>(false);
        queue->async([marker] { *marker = true; });
        ASSERT_TRUE(spinMainLoopUntil([&] { return marker->load(); }));
    }
    EXPECT_EQ(serverInvalidations, 1);
    EXPECT_EQ(clientInvalidations, 1);
    std::lock_guard lock(recorder->mutex);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "ping:", "ping:", "note:" }));
}

// A read stops short after bytes that passed a descriptor, with what follows still queued and no new
// edge to come for it: a call right behind such a frame is read and answered all the same.
TEST_F(XPCConnectionTest, ACallRightBehindAFrameThatPassedADescriptorIsAnswered)
{
    LogCapture log;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    // Both are queued before the connection reads anything: no later write wakes it.
    const int passed = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(test::sendFrameWithDescriptor(
        fds[0], TestEnvelope::ofCall("note:", { "with a descriptor" }).payload(), passed));
    close(passed);
    writeFrame(fds[0], TestEnvelope::ofCall("ping:", { 41 }, 1).payload());
    ASSERT_TRUE(test::passToConnector(listener->endpoint()->descriptor(), fds[1]));
    close(fds[1]);

    timeval limit { 5, 0 };
    setsockopt(fds[0], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    XPCFrameReader reader(XPCFrame::maximumPayloadSize);
    std::optional<Data> answer;
    while (!answer) {
        std::uint8_t buffer[4096];
        auto received = recv(fds[0], buffer, sizeof buffer, 0);
        ASSERT_GT(received, 0) << "no answer to the call behind the descriptor";
        ASSERT_TRUE(reader.append(buffer, static_cast<std::size_t>(received)));
        answer = reader.nextFrame();
    }
    auto recorder = delegate->recorder(0);
    ASSERT_TRUE(recorder);
    std::lock_guard lock(recorder->mutex);
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "note:", "ping:" }));
    EXPECT_EQ(recorder->numbers, std::vector<std::int64_t> { 41 });
    EXPECT_TRUE(log.contains("received descriptors it does not use"));
    close(fds[0]);
}

// A frame that cannot be read for want of memory (a reader throwing std::bad_alloc or
// std::length_error) ends its own channel, saying why; the process and the link's threads go on.
// A channel whose end is asked for takes no further frame, though more came in the same read: a peer
// refused on its first frame gets no more of the reader's time.
TEST(XPCChannel, AChannelWhoseEndIsRequestedTakesNoFurtherFrame)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto channel = detail::XPCChannel::make(UniqueFd(fds[1]), "a test channel");
    auto frames = std::make_shared<std::atomic<int>>(0);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    Data many;
    for (int i = 0; i < 1000; ++i) {
        auto header = XPCFrame::header(3);
        many.insert(many.end(), header.begin(), header.end());
        many.insert(many.end(), { 1, 2, 3 });
    }
    ASSERT_EQ(write(fds[0], many.data(), many.size()), static_cast<ssize_t>(many.size()));
    std::weak_ptr<detail::XPCChannel> weak = channel;
    channel->start({ [frames, weak](Data, std::vector<UniqueFd>) {
                        ++*frames;
                        if (auto channel = weak.lock())
                            channel->close();
                    },
        [ended](detail::XPCChannel::EndReason) { *ended = true; } });
    ASSERT_TRUE(spinMainLoopUntil([&] { return ended->load(); }));
    EXPECT_EQ(*frames, 1);
    close(fds[0]);
}

// What a channel's handlers let out ends that channel and leaves its thread to the others: the channel
// is not left marked as served, which no thread would serve or end again.
TEST(XPCChannel, AHandlerThatThrowsEndsOnlyItsChannel)
{
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    LogCapture log;
    struct Case {
        const char* name;
        bool frameThrows;
        std::function<void()> thrower;
    };
    const Case cases[] = {
        { "frame, bad_alloc", true, [] { throw std::bad_alloc(); } },
        { "frame, length_error", true, [] { throw std::length_error("vector"); } },
        { "end, length_error", false, [] { throw std::length_error("vector"); } },
    };
    for (const auto& item : cases) {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        auto channel = detail::XPCChannel::make(UniqueFd(fds[1]), "a test channel");
        auto ends = std::make_shared<std::atomic<int>>(0);
        auto reason = std::make_shared<std::atomic<int>>(-1);
        channel->start({ [item](Data, std::vector<UniqueFd>) {
                            if (item.frameThrows)
                                item.thrower();
                        },
            [item, ends, reason](detail::XPCChannel::EndReason why) {
                *reason = static_cast<int>(why);
                ++*ends;
                if (!item.frameThrows)
                    item.thrower();
            } });
        const Data frame { 1, 2, 3 };
        auto header = XPCFrame::header(frame.size());
        ASSERT_EQ(write(fds[0], header.data(), header.size()), 4);
        ASSERT_EQ(write(fds[0], frame.data(), frame.size()), 3);
        if (!item.frameThrows)
            channel->close();
        ASSERT_TRUE(spinMainLoopUntil([&] { return *ends > 0; })) << item.name;
        EXPECT_EQ(*reason,
            static_cast<int>(
                item.frameThrows ? detail::XPCChannel::EndReason::failed : detail::XPCChannel::EndReason::closed))
            << item.name;
        char byte;
        EXPECT_EQ(recv(fds[0], &byte, 1, 0), 0) << item.name; // the peer sees its connection end
        EXPECT_FALSE(channel->send(Data { 1 })) << item.name;
        // Let go by the loop, and ended once.
        std::weak_ptr<detail::XPCChannel> released = channel;
        channel.reset();
        EXPECT_TRUE(spinMainLoopUntil([&] { return released.expired(); })) << item.name;
        EXPECT_EQ(*ends, 1) << item.name;
        close(fds[0]);
    }
    const auto messages = log.messages();
    EXPECT_EQ(
        std::count(messages.begin(), messages.end(), "XPC: not enough memory to serve a socket of the link; left it"),
        3);
    // Not the reader's fault: nothing says a frame could not be read.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                  [](const std::string& line) { return line.find("to read a frame") != std::string::npos; }),
        0);
}

namespace {

// The listener's side of an endpoint, answered by hand: the test takes each connection's socket and
// writes what it likes on it.
struct RawListener {
    int fds[2] = { -1, -1 };
    std::shared_ptr<XPCEndpoint> endpoint;

    RawListener()
    {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
        endpoint = XPCEndpoint::fromDescriptor(UniqueFd(fds[1]));
    }
    ~RawListener() { close(fds[0]); }
    // The socket of the next connection made to the endpoint.
    UniqueFd accept() const
    {
        char byte;
        iovec vector { &byte, 1 };
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message {};
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        std::vector<UniqueFd> received;
        if (recvmsg(fds[0], &message, MSG_CMSG_CLOEXEC) == 1)
            detail::takeReceivedFds(message, received);
        return received.size() == 1 ? std::move(received[0]) : UniqueFd();
    }
    // The reply id of the next frame on `fd`, a call.
    static std::uint64_t readCallId(int fd)
    {
        std::array<std::uint8_t, 4> header {};
        if (recv(fd, header.data(), 4, MSG_WAITALL) != 4)
            return 0;
        Data payload(header[0] | header[1] << 8 | header[2] << 16 | std::size_t(header[3]) << 24);
        if (payload.size() < 13
            || recv(fd, payload.data(), payload.size(), MSG_WAITALL) != static_cast<ssize_t>(payload.size())
            || payload[4] != TestEnvelope::call)
            return 0;
        std::uint64_t id = 0;
        for (int i = 0; i < 8; ++i)
            id |= std::uint64_t(payload[5 + i]) << (8 * i);
        return id;
    }
};

} // namespace

// A reply handler that runs out of memory ends its connection, whether the reply ran in place on the
// link's thread or on a worker because the connection's queue was busy: the owner is told, the queue
// goes on running blocks, and invalidation completes. Before, the first wedged the queue for good and
// the second ended the process.
TEST(XPCConnectionFailure, AReplyHandlerThatRunsOutOfMemoryEndsItsConnectionWhereverItRuns)
{
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    for (bool onWorker : { false, true }) {
        LogCapture log;
        RawListener listener;
        auto connection = XPCConnection::make(listener.endpoint);
        connection->setRemoteObjectInterface(testInterface());
        auto invalidated = std::make_shared<std::atomic<int>>(0);
        connection->setInvalidationHandler([invalidated] { ++*invalidated; });
        connection->resume();
        auto peer = listener.accept();
        ASSERT_TRUE(peer.isValid());

        std::atomic<bool> replyRan { false };
        std::atomic<bool> ranOnLinkThread { false };
        connection->remoteObjectProxy()->send("ping:", { std::int64_t { 1 } }, [&](std::vector<XPCArgumentValue>) {
            replyRan = true;
            ranOnLinkThread = detail::XPCIOLoop::shared().isLoopThread();
            throw std::length_error("a reply handler's fault");
        });
        const auto id = RawListener::readCallId(peer.get());
        ASSERT_NE(id, 0u);
        auto release = std::make_shared<std::latch>(1);
        if (onWorker)
            connection->queue()->async([release] { release->wait(); });
        auto reply = TestEnvelope {}.byte(TestEnvelope::reply).u64(id).arguments({ 2 }).u32(0).payload();
        auto header = XPCFrame::header(reply.size());
        reply.insert(reply.begin(), header.begin(), header.end());
        ASSERT_EQ(write(peer.get(), reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
        if (onWorker) {
            // The link reads the reply, hands it to the busy queue, then reads the end and closes its
            // side: once this side sees that, the reply waits on the queue.
            shutdown(peer.get(), SHUT_WR);
            char byte;
            EXPECT_EQ(recv(peer.get(), &byte, 1, 0), 0);
            EXPECT_FALSE(replyRan);
            release->count_down();
        }
        ASSERT_TRUE(spinMainLoopUntil([&] { return invalidated->load() == 1; })) << onWorker;
        EXPECT_TRUE(replyRan);
        EXPECT_EQ(ranOnLinkThread.load(), !onWorker);
        std::atomic<bool> laterRan { false };
        connection->queue()->async([&] { laterRan = true; });
        EXPECT_TRUE(spinMainLoopUntil([&] { return laterRan.load(); })) << onWorker;
        connection->invalidate();
        EXPECT_EQ(invalidated->load(), 1);
        EXPECT_TRUE(log.contains("XPC: not enough memory to handle a message on ")) << onWorker;
        EXPECT_FALSE(log.contains("to read a frame")) << onWorker;
    }
}

namespace {

// Raw connections to a listener, each writing `block` again and again until the end of the test.
class FloodingPeers {
public:
    FloodingPeers(const XPCEndpoint& endpoint, std::size_t count, const Data& block)
    {
        for (std::size_t i = 0; i < count; ++i) {
            int fds[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
                continue;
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

} // namespace

// Connections whose sockets never drain take turns on the link's threads with every other: more of
// them than the link has threads still leave a valid connection answered, and while one of its calls
// waits each of them is served at most a few turns. The bound is a count of the calls they make, not a
// time: it holds on a loaded machine and does not grow with their number.
TEST(XPCConnectionSharing, SocketsThatNeverDrainTakeTurnsWithAValidConnection)
{
    auto listener = XPCListener::anonymousListener();
    auto delegate = std::make_shared<AcceptingDelegate>();
    listener->setDelegate(delegate);
    listener->resume();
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
    ASSERT_TRUE(ping(0));

    // Calls that need no reply, written as fast as each socket takes them; of about 4 KiB, so that one
    // read holds no more of them than a turn takes (a turn hands the rest of a read when the socket
    // has nothing more waiting).
    Data block;
    auto frame = TestEnvelope::ofCall("note:", { std::string(4000, 'x') }).payload();
    auto header = XPCFrame::header(frame.size());
    frame.insert(frame.begin(), header.begin(), header.end());
    while (block.size() < 256 * 1024)
        block.insert(block.end(), frame.begin(), frame.end());
    constexpr std::size_t fullSockets = 24; // more than the link's threads
    FloodingPeers peers(*listener->endpoint(), fullSockets, block);
    ASSERT_TRUE(spinMainLoopUntil([&] {
        auto counts = callCounts();
        return counts.size() == fullSockets + 1
            && std::all_of(counts.begin() + 1, counts.end(), [](std::size_t count) { return count > 200; });
    }));

    std::size_t mostDuringACall = 0;
    for (std::int64_t n = 1; n <= 20; ++n) {
        ASSERT_TRUE(ping(n)) << n;
        for (std::size_t i = 1; i < std::min(before.size(), after.size()); ++i)
            mostDuringACall = std::max(mostDuringACall, after[i] - before[i]);
    }
    // A call crosses the link twice (the call, then its reply), each time behind at most a turn or two
    // of every full socket, a turn being at most 64 frames and the rest of one read (here about 64
    // more); a socket that kept its thread would be served all the while the call waits.
    std::printf("most calls of one full socket while a call waited: %zu\n", mostDuringACall);
    EXPECT_LE(mostDuringACall, 8u * 128);
    connection->invalidate();
    listener->invalidate();
    std::lock_guard lock(delegate->mutex);
    for (auto& accepted : delegate->connections)
        accepted->invalidate();
}

// A peer's last frame and its end reach the socket together: both must be read, though only one
// event announces them.
TEST_F(XPCConnectionTest, APeerThatSendsAndEndsAtOnceIsServedAndInvalidated)
{
    int fd = rawConnect();
    writeFrame(fd, TestEnvelope::ofCall("note:", { "last words" }).payload());
    close(fd);
    ASSERT_TRUE(spinMainLoopUntil([&] { return delegate->recorder(0) && delegate->recorder(0)->callCount() == 1; }));
    EXPECT_TRUE(spinMainLoopUntil([&] { return delegate->invalidations() == 1; }));
}

TEST_F(XPCConnectionTest, AReplyAwaitedOnOneConnectionHoldsBackNoOtherAndRunsWhenItComesLate)
{
    auto first = connect();
    auto second = connect();
    first->resume();
    second->resume();
    auto proxies = std::array { first->remoteObjectProxy(), second->remoteObjectProxy() };
    std::atomic<std::int64_t> answer { 0 };
    for (std::int64_t n = 1; n <= 200; ++n) {
        proxies[n % 2]->send(
            "ping:", { n }, [&](std::vector<XPCArgumentValue> reply) { answer = std::get<std::int64_t>(reply[0]); });
        ASSERT_TRUE(spinMainLoopUntil([&] { return answer == n + 1; })) << n;
    }
    std::atomic<int> lateRepliesRun { 0 };
    proxies[0]->send("never", {}, [&](std::vector<XPCArgumentValue>) { ++lateRepliesRun; });
    for (std::int64_t n = 1000; n < 1050; ++n) {
        proxies[1]->send(
            "ping:", { n }, [&](std::vector<XPCArgumentValue> reply) { answer = std::get<std::int64_t>(reply[0]); });
        ASSERT_TRUE(spinMainLoopUntil([&] { return answer == n + 1; })) << n;
    }
    std::vector<XPCReply> late;
    ASSERT_TRUE(spinMainLoopUntil([&] {
        late.clear();
        for (std::size_t index : { 0, 1 }) {
            auto recorder = delegate->recorder(index);
            if (!recorder)
                return false;
            std::lock_guard lock(recorder->mutex);
            late.insert(late.end(), recorder->unanswered.begin(), recorder->unanswered.end());
        }
        return !late.empty();
    }));
    ASSERT_EQ(late.size(), 1u);
    // A copy of a reply answers no more than the reply itself: the second is refused where it is made.
    LogCapture log;
    auto copy = late[0];
    late[0]({});
    copy({});
    EXPECT_TRUE(spinMainLoopUntil([&] { return lateRepliesRun == 1; }));
    EXPECT_TRUE(log.contains("XPC: ignored a second reply to never"));
    first->invalidate();
    second->invalidate();
}

namespace {

// Run in a process of its own, where the link's loop has not started yet. Gives 0 when a socket
// registered while the process has no descriptor to spare is refused with the reason logged, blocks
// posted meanwhile still run, and a registration once descriptors are free again is served; another
// value names the step that went wrong.
int registerWithoutADescriptorToSpare()
{
    LogCapture log;
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets) != 0)
        return 1;
    std::atomic<int> readable { 0 };
    auto handler = [&](std::uint32_t) { ++readable; };

    rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit starving = saved;
    starving.rlim_cur = static_cast<rlim_t>(lowestFree);
    // Only the start of the loop runs short: the undefined-behaviour checker's type checks look at
    // memory through a pipe, which they cannot make then either.
    ::setrlimit(RLIMIT_NOFILE, &starving);
    auto& loop = detail::XPCIOLoop::shared();
    auto refused = loop.add(sockets[0], EPOLLIN, handler);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    if (refused != 0)
        return 2;
    if (!log.contains("XPC: cannot start the IO loop: Too many open files"))
        return 3;

    // What a refused channel posts to end itself runs all the same.
    std::atomic<bool> ran { false };
    loop.post([&] { ran = true; });
    if (!spinMainLoopUntil([&] { return ran.load(); }))
        return 4;

    auto id = loop.add(sockets[0], EPOLLIN, handler);
    if (id == 0)
        return 5;
    char byte = 'x';
    if (::write(sockets[1], &byte, 1) != 1 || !spinMainLoopUntil([&] { return readable.load() > 0; }))
        return 6;
    loop.remove(id, sockets[0]);
    return 0;
}

} // namespace

TEST(XPCIOLoop, ARegistrationWithoutADescriptorToSpareIsRefusedAndALaterOneServed)
{
    // The loop starts once per process: this one must find it not started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(registerWithoutADescriptorToSpare()), ::testing::ExitedWithCode(0), "");
}
