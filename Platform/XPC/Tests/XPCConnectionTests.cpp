#include "XPCTestSupport.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/PeersOfAnotherUser.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/XPCConnectionFaults.hpp"
#include "Platform/XPC/Detail/XPCIOLoop.hpp"
#include "Platform/XPC/XPCListener.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <latch>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace platform;
using namespace xpctest;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;

namespace {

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
    static void writeFrame(int fd, const Data& payload) { ASSERT_TRUE(test::writeFrame(fd, payload)); }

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
    // One-byte arguments up to the frame's cap: the count alone refuses them. The arguments are written
    // from one small block over and over: the frame whole would be two more copies of the cap here.
    const std::uint32_t flags = XPCFrame::maximumPayloadSize - 64;
    const Data head = call("note:").u32(flags).bytes;
    const auto envelopeSize = head.size() + flags;
    Data start;
    for (auto size : { XPCFrame::headerSize + envelopeSize, envelopeSize }) {
        const auto header = XPCFrame::header(size);
        start.insert(start.end(), header.begin(), header.end());
    }
    start.insert(start.end(), head.begin(), head.end());
    const Data block(1024 * 1024, 4);
    auto sendAll = [fd](const Data& bytes, std::size_t count) {
        for (std::size_t sent = 0; sent < count;) {
            auto written = send(fd, bytes.data() + sent, count - sent, MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            sent += static_cast<std::size_t>(written);
        }
        return true;
    };
    ASSERT_TRUE(sendAll(start, start.size()));
    for (std::size_t left = flags; left > 0;) {
        const auto count = std::min(left, block.size());
        ASSERT_TRUE(sendAll(block, count));
        left -= count;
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

// A reply handler that runs out of memory ends its connection, whether the reply ran in place on the
// link's thread or on a worker because the connection's queue was busy: the owner is told, the queue
// goes on running blocks, and invalidation completes. Before, the first wedged the queue for good and
// the second ended the process. So too while memory stays short after the handler gave up, so that
// the line that says so cannot be made (the log's writer throws): the process goes on without it.
TEST(XPCConnectionFailure, AReplyHandlerThatRunsOutOfMemoryEndsItsConnectionWhereverItRuns)
{
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    for (bool memoryStaysShort : { false, true })
        for (bool onWorker : { false, true }) {
            const std::string name = std::string(onWorker ? "on a worker" : "in place")
                + (memoryStaysShort ? ", memory short for the line" : "");
            LogCapture log;
            struct LineCannotBeMade {
                int token = addLogObserver([](const LogEntry& entry) {
                    if (entry.message.find("not enough memory") != std::string::npos)
                        throw std::bad_alloc();
                });
                ~LineCannotBeMade() { removeLogObserver(token); }
            };
            std::optional<LineCannotBeMade> shortOfMemory;
            if (memoryStaysShort)
                shortOfMemory.emplace();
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
            connection->remoteObjectProxy()->send(
                "ping:", { std::int64_t { 1 } }, [&](std::vector<XPCArgumentValue>) {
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
            ASSERT_TRUE(test::writeFrame(peer.get(), reply));
            if (onWorker) {
                // The link reads the reply, hands it to the busy queue, then reads the end and closes its
                // side: once this side sees that, the reply waits on the queue.
                shutdown(peer.get(), SHUT_WR);
                char byte;
                EXPECT_EQ(recv(peer.get(), &byte, 1, 0), 0);
                EXPECT_FALSE(replyRan);
                release->count_down();
            }
            ASSERT_TRUE(spinMainLoopUntil([&] { return invalidated->load() == 1; })) << name;
            EXPECT_TRUE(replyRan);
            // Held on a busy queue, the reply runs on a worker. Otherwise the link runs it in place only
            // where a spare loop thread waits to read on meanwhile, which load may not leave it: either
            // place must end the connection the same way.
            if (onWorker)
                EXPECT_FALSE(ranOnLinkThread.load());
            std::atomic<bool> laterRan { false };
            connection->queue()->async([&] { laterRan = true; });
            EXPECT_TRUE(spinMainLoopUntil([&] { return laterRan.load(); })) << name;
            connection->invalidate();
            EXPECT_EQ(invalidated->load(), 1);
            if (!memoryStaysShort)
                EXPECT_TRUE(log.contains("XPC: not enough memory to handle a message on ")) << name;
            EXPECT_FALSE(log.contains("to read a frame")) << name;
        }
}

// The owner is told of the connection's end whatever the line of the drops held back costs: when
// memory is too short to make it (the log's writer throws), the line is left, never the owner. So when
// a reply handler that ran out of memory ends the connection, and when the peer ends it.
TEST(XPCConnectionFailure, TheOwnerIsToldOfTheEndThoughTheDropsHeldBackCannotBeWritten)
{
    // The clock stands still: the first undecodable frame's line is written, the second's held back.
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    for (bool byHandler : { true, false }) {
        const std::string name = byHandler ? "a reply handler out of memory" : "the peer's end";
        LogCapture log;
        struct HeldBackLineCannotBeMade {
            std::atomic<int> lines { 0 };
            int token = addLogObserver([this](const LogEntry& entry) {
                if (entry.message.find("dropped an undecodable message") != std::string::npos && ++lines == 2)
                    throw std::bad_alloc();
            });
            ~HeldBackLineCannotBeMade() { removeLogObserver(token); }
        };
        std::optional<HeldBackLineCannotBeMade> shortOfMemory;
        shortOfMemory.emplace();
        RawListener listener;
        auto connection = XPCConnection::make(listener.endpoint);
        connection->setRemoteObjectInterface(testInterface());
        auto invalidated = std::make_shared<std::atomic<int>>(0);
        connection->setInvalidationHandler([invalidated] { ++*invalidated; });
        connection->resume();
        auto peer = listener.accept();
        ASSERT_TRUE(peer.isValid());

        std::uint64_t id = 0;
        if (byHandler) {
            connection->remoteObjectProxy()->send("ping:", { std::int64_t { 1 } },
                [](std::vector<XPCArgumentValue>) { throw std::length_error("a reply handler's fault"); });
            id = RawListener::readCallId(peer.get());
            ASSERT_NE(id, 0u);
        }
        const Data undecodable { 0xde, 0xad, 0xbe };
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(test::writeFrame(peer.get(), undecodable));
        if (byHandler)
            ASSERT_TRUE(test::writeFrame(
                peer.get(), TestEnvelope {}.byte(TestEnvelope::reply).u64(id).arguments({ 2 }).u32(0).payload()));
        else
            shutdown(peer.get(), SHUT_WR);
        EXPECT_TRUE(spinMainLoopUntil([&] { return invalidated->load() == 1; }, 5)) << name;
        EXPECT_EQ(shortOfMemory->lines.load(), 2) << name;
        shortOfMemory.reset();
        connection->invalidate();
        EXPECT_EQ(invalidated->load(), 1) << name;
    }
}

// A call whose encoding runs out of memory ends its connection, the owner told on the queue, rather
// than throwing out of the send with its reply still registered for the life of the connection: the
// reply is destroyed unrun, as the connection's end drops replies, and a thread that waits for it
// returns with the call settled. So from the caller's thread, from the connection's queue, and waiting.
TEST(XPCConnectionFailure, ACallWhoseEncodingRunsOutOfMemoryEndsItsConnection)
{
    struct Exhausting : XPCSecureCoding {
        std::string className() const override { return "TestSettings"; }
        void encode(XPCKeyedArchiver&) const override { throw std::bad_alloc(); }
    };
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    enum class From { callerThread, connectionQueue, waitingThread };
    for (auto from : { From::callerThread, From::connectionQueue, From::waitingThread }) {
        const std::string name = from == From::callerThread ? "from the caller's thread"
            : from == From::connectionQueue                 ? "from the connection's queue"
                                                            : "waiting";
        LogCapture log;
        RawListener listener;
        auto connection = XPCConnection::make(listener.endpoint);
        connection->setRemoteObjectInterface(testInterface());
        auto invalidated = std::make_shared<std::atomic<int>>(0);
        auto toldOffQueue = std::make_shared<std::atomic<bool>>(false);
        connection->setInvalidationHandler([invalidated, toldOffQueue, queue = connection->queue()] {
            if (!queue->isCurrent())
                *toldOffQueue = true;
            ++*invalidated;
        });
        connection->resume();
        auto peer = listener.accept();
        ASSERT_TRUE(peer.isValid());

        auto replyState = std::make_shared<std::atomic<int>>(0);
        const std::weak_ptr<std::atomic<int>> replyKept = replyState;
        std::function<void(std::vector<XPCArgumentValue>)> reply
            = [replyState](std::vector<XPCArgumentValue>) { ++*replyState; };
        replyState.reset();
        auto proxy = connection->remoteObjectProxy();
        std::atomic<bool> threw { false };
        std::atomic<bool> settled { false };
        auto send = [&] {
            try {
                if (from == From::waitingThread)
                    settled = proxy
                                  ->sendAndWait(
                                      "echo:", echoArguments(std::make_shared<Exhausting>()), std::move(reply), {}, 5)
                                  .settled();
                else
                    proxy->send("echo:", echoArguments(std::make_shared<Exhausting>()), std::move(reply));
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        };
        if (from == From::connectionQueue) {
            std::atomic<bool> sent { false };
            connection->queue()->async([&] {
                send();
                sent = true;
            });
            ASSERT_TRUE(spinMainLoopUntil([&] { return sent.load(); })) << name;
        } else {
            send();
        }
        EXPECT_FALSE(threw) << name;
        EXPECT_TRUE(spinMainLoopUntil([&] { return invalidated->load() == 1; })) << name;
        EXPECT_FALSE(*toldOffQueue) << name;
        EXPECT_TRUE(replyKept.expired()) << name;
        if (from == From::waitingThread)
            EXPECT_TRUE(settled) << name;
        // The peer sees the line end, no call on it.
        timeval limit { 5, 0 };
        setsockopt(peer.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char byte;
        EXPECT_EQ(recv(peer.get(), &byte, 1, 0), 0) << name;
        // The line is written on the queue after the owner was told.
        std::atomic<bool> laterRan { false };
        connection->queue()->async([&] { laterRan = true; });
        EXPECT_TRUE(spinMainLoopUntil([&] { return laterRan.load(); })) << name;
        EXPECT_TRUE(log.contains("XPC: not enough memory to send a call on ")) << name;
        connection->invalidate();
        EXPECT_EQ(invalidated->load(), 1) << name;
    }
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

// A connection its maker ends with a reason before starting it still reaches its listener, already
// ended: the delegate finds the reason as it is asked about it. A request whose reason no maker would
// send (too long, or not text) is dropped; a reason the maker cannot send leaves the listener unasked.
TEST_F(XPCConnectionTest, AConnectionEndedBeforeItStartedReachesItsListenerWithTheReason)
{
    struct Asked : XPCListenerDelegate {
        std::mutex mutex;
        std::vector<std::optional<std::string>> reasons;
        bool shouldAcceptNewConnection(XPCListener&, std::shared_ptr<XPCConnection> connection) override
        {
            std::lock_guard lock(mutex);
            reasons.push_back(connection->peerEndReason());
            return false;
        }
        std::vector<std::optional<std::string>> asked()
        {
            std::lock_guard lock(mutex);
            return reasons;
        }
    };
    auto asked = std::make_shared<Asked>();
    listener->setDelegate(asked);
    const std::string longest(XPCMessage::maximumReasonLength, 'w');
    for (const auto& reason : { std::string("unplaced"), longest }) {
        auto connection = connect();
        connection->invalidate(reason);
        EXPECT_FALSE(connection->unreachableReason());
    }
    // Not sent: the maker logs that it ends without telling why.
    LogCapture log;
    auto tooLong = connect();
    tooLong->invalidate(longest + "w");
    // Sent by hand: an ended request whose reason is not text.
    for (const std::string& request : { std::string("e\xff\xfe"), "e" + longest + "w" }) {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        iovec piece { const_cast<char*>(request.data()), request.size() };
        EXPECT_EQ(detail::sendWithFd(listener->endpoint()->descriptor(), &piece, 1, pair[1], MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
        close(pair[0]);
        close(pair[1]);
    }
    // A plain one last, which is asked about with no reason.
    auto plain = connect();
    plain->resume();
    // In any order, and the plain one asked about before the others are dropped: the loop's threads
    // may read the requests side by side.
    const std::string unreadable = "received an ended connection without a readable reason";
    ASSERT_TRUE(spinMainLoopUntil([&] { return asked->asked().size() == 3 && log.count(unreadable) == 2; }))
        << asked->asked().size() << " asked, " << log.count(unreadable) << " dropped";
    auto reasons = asked->asked();
    std::sort(reasons.begin(), reasons.end());
    EXPECT_EQ(reasons, (std::vector<std::optional<std::string>> { std::nullopt, "unplaced", longest }));
    EXPECT_TRUE(log.contains("ends without telling the peer why"));
    plain->invalidate();
}
