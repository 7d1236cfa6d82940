// A call the link gives up, told to its sender against the connection's end.
#include "XPCTestSupport.hpp"

#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

using namespace platform;
using namespace xpctest;
using platform::test::spinMainLoopUntil;

namespace {

// Accepts every connection with a Recorder, which never answers "never".
struct SilentPeer : XPCListenerDelegate {
    std::mutex mutex;
    std::vector<std::shared_ptr<XPCConnection>> connections;

    bool shouldAcceptNewConnection(XPCListener&, std::shared_ptr<XPCConnection> connection) override
    {
        connection->setExportedInterface(testInterface());
        connection->setExportedObject(std::make_shared<Recorder>());
        {
            std::lock_guard lock(mutex);
            connections.push_back(connection);
        }
        connection->resume();
        return true;
    }
};

} // namespace

// The connection is ended right as the link gives up the oldest call (when it writes that line, the
// moment the sender's hearing of it may be overtaken): the sender hears of it before the invalidation
// handler runs, and nothing after it.
TEST(XPCConnectionGiveUp, ASenderWhoseCallIsGivenUpHearsItBeforeAnEndThatFollows)
{
    test::LogCapture log;
    auto listener = XPCListener::anonymousListener();
    auto peer = std::make_shared<SilentPeer>();
    listener->setDelegate(peer);
    listener->resume();
    auto connection = XPCConnection::make(listener->endpoint());
    connection->setRemoteObjectInterface(testInterface());
    auto ended = std::make_shared<std::atomic<bool>>(false);
    connection->setInvalidationHandler([ended] { *ended = true; });
    connection->resume();

    const int observer = addLogObserver([connection](const LogEntry& entry) {
        if (entry.message.find("gave up waiting for the oldest reply") != std::string::npos)
            connection->invalidate();
    });
    std::atomic<int> told { 0 };
    std::atomic<int> toldAfterTheEnd { 0 };
    auto proxy = connection->remoteObjectProxy();
    for (std::size_t i = 0; i <= XPCConnection::maximumPendingReplies; ++i)
        proxy->send("never", {}, nullptr, [&, ended] {
            ++told;
            if (*ended)
                ++toldAfterTheEnd;
        });
    ASSERT_TRUE(spinMainLoopUntil([&] { return ended->load(); }));
    // The queue has run everything queued before the end.
    auto marker = std::make_shared<std::atomic<bool>>(false);
    connection->queue()->async([marker] { *marker = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return marker->load(); }));
    removeLogObserver(observer);

    EXPECT_EQ(log.count("gave up waiting for the oldest reply"), 1u);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(toldAfterTheEnd, 0);
    listener->invalidate();
    std::lock_guard lock(peer->mutex);
    for (auto& accepted : peer->connections)
        accepted->invalidate();
}

// A reply that comes but cannot run: with values its declaration refuses, its sender hears through the
// give-up, once, and the connection goes on; one whose values cannot be read for want of memory ends
// the connection as a handler out of memory does, its owner told, the reply dropped with the end.
TEST(XPCConnectionGiveUp, AReplyThatCannotRunIsGivenUpOrEndsItsConnection)
{
    using K = XPCArgumentKind;
    XPCClassRegistry::registerClass("ExhaustingSettings",
        [](const XPCKeyedUnarchiver&) -> std::shared_ptr<XPCSecureCoding> { throw std::bad_alloc(); });
    const auto interface = std::make_shared<const XPCInterface>("ReplyProtocol",
        std::vector<XPCMethod> {
            { "count", {}, std::vector<XPCArgument> { { K::int64 } } },
            { "settings", {}, std::vector<XPCArgument> { { K::object, { "ExhaustingSettings" } } } },
        });
    const Value exhausting(ValueDictionary { { "class", "ExhaustingSettings" }, { "values", ValueDictionary {} } });
    struct Case {
        const char* name;
        const char* selector;
        ValueArray values;
        bool ends;
        const char* line;
    } cases[] = {
        { "a value of another kind", "count", { "seven" }, false, "XPC: dropped a reply on " },
        { "a value too many", "count", { 7, 8 }, false, "XPC: dropped a reply on " },
        { "out of memory", "settings", { exhausting }, true, "XPC: not enough memory to handle a message on " },
    };
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    for (const auto& c : cases) {
        test::LogCapture log;
        RawListener listener;
        auto connection = XPCConnection::make(listener.endpoint);
        connection->setRemoteObjectInterface(interface);
        auto invalidated = std::make_shared<std::atomic<int>>(0);
        connection->setInvalidationHandler([invalidated] { ++*invalidated; });
        connection->resume();
        auto peer = listener.accept();
        ASSERT_TRUE(peer.isValid()) << c.name;
        auto proxy = connection->remoteObjectProxy();
        auto ran = std::make_shared<std::atomic<int>>(0);
        auto givenUp = std::make_shared<std::atomic<int>>(0);
        proxy->send(
            c.selector, {}, [ran](std::vector<XPCArgumentValue>) { ++*ran; }, [givenUp] { ++*givenUp; });
        auto id = RawListener::readCallId(peer.get());
        ASSERT_NE(id, 0u) << c.name;
        auto reply = [&](const ValueArray& values) {
            return test::writeFrame(
                peer.get(), TestEnvelope {}.byte(TestEnvelope::reply).u64(id).arguments(values).u32(0).payload());
        };
        ASSERT_TRUE(reply(c.values)) << c.name;
        if (c.ends) {
            EXPECT_TRUE(spinMainLoopUntil([&] { return invalidated->load() == 1; }, 5)) << c.name;
            EXPECT_EQ(givenUp->load(), 0) << c.name;
        } else {
            EXPECT_TRUE(spinMainLoopUntil([&] { return givenUp->load() == 1; }, 5)) << c.name;
            // The connection goes on: the next call's reply runs.
            proxy->send("count", {}, [ran](std::vector<XPCArgumentValue>) { ++*ran; });
            id = RawListener::readCallId(peer.get());
            ASSERT_NE(id, 0u) << c.name;
            ASSERT_TRUE(reply({ 7 })) << c.name;
            EXPECT_TRUE(spinMainLoopUntil([&] { return ran->load() == 1; }, 5)) << c.name;
            EXPECT_EQ(givenUp->load(), 1) << c.name;
            EXPECT_EQ(invalidated->load(), 0) << c.name;
        }
        EXPECT_EQ(ran->load(), c.ends ? 0 : 1) << c.name;
        // The line is written on the queue, after the owner was told.
        auto later = std::make_shared<std::atomic<bool>>(false);
        connection->queue()->async([later] { *later = true; });
        EXPECT_TRUE(spinMainLoopUntil([&] { return later->load(); }, 5)) << c.name;
        EXPECT_TRUE(log.contains(c.line)) << c.name;
        connection->invalidate();
        EXPECT_TRUE(spinMainLoopUntil([&] { return invalidated->load() == 1; }, 5)) << c.name;
    }
}
