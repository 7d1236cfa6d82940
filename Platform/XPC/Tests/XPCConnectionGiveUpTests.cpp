// A call the link gives up, told to its sender against the connection's end.
#include "XPCTestSupport.hpp"

#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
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
