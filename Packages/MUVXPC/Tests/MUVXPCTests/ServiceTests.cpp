#include "ServiceTestSupport.hpp"

#include "MUVXPC/MUVRemoteTransport.hpp"
#include "MUVXPC/ServiceClient.hpp"
#include "MUVXPC/ServiceHost.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/OtherBuildRegistration.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/MachXPCService.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

using namespace muvxpctest;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;
using platform::test::spinMainLoopUntilQueuedWorkRan;

TEST_F(ServiceTest, StartingTwicePublishesAndResumesOnce)
{
    LogCapture log;
    auto host = makeHost("com.example.start-twice");
    host->suspend(); // never started: nothing
    host->start();
    host->start();
    EXPECT_TRUE(host->isResumed());
    EXPECT_EQ(count(log, "☎️ Resuming host: com.example.start-twice"), 1u);
    auto messages = log.messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                  [](auto& m) {
                      return m.rfind(
                                 "☎️ Created host with identifier com.example.start-twice xpcHost <MachXPCHost", 0)
                          == 0;
                  }),
        1);
    EXPECT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
    host->dispose();
}

TEST_F(ServiceTest, StartFailsWhenTheNameIsTaken)
{
    auto other = keepNamedHost(platform::MachXPCHost::initWithName("com.example.taken", nullptr));
    ASSERT_TRUE(other);
    LogCapture log;
    auto host = makeHost("com.example.taken");
    try {
        host->start();
        FAIL() << "start must throw";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.domain(), "MUVXPC");
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.localizedDescription(), "☎️ Unable to create new host named com.example.taken");
    }
    EXPECT_FALSE(host->host());
    EXPECT_FALSE(host->isResumed());
    other->dispose();
}

TEST_F(ServiceTest, ConnectReplaceAndIgnoreTheReplacedConnection)
{
    LogCapture log;
    auto host = makeHost("com.example.replace");
    auto counters = watch(host);
    host->start();

    auto first = makeClient("first", "com.example.replace", std::make_shared<ScriptedModel>());
    std::atomic<int> completions { 0 };
    std::atomic<int> clientFlags { 0 };
    std::atomic<bool> clientOnMain { false };
    // Told of every change of the connected state, the registration's answer first, at once on the
    // link's thread that changes it.
    first->setConnectionHandler([&](bool connected) {
        clientOnMain = clientOnMain || platform::isMainThread();
        clientFlags += connected ? 1 : -100;
    });
    first->start([&](bool taken) {
        EXPECT_TRUE(taken);
        EXPECT_TRUE(platform::isMainThread());
        EXPECT_EQ(clientFlags, 1);
        ++completions;
    });
    // The client accepts the host's connection on its own queue, maybe after the host has reported it.
    ASSERT_TRUE(spinMainLoopUntil([&] {
        return counters->connected == 1 && completions == 1 && log.contains("☎️🧑🦰 Client connection resumed")
            && log.contains("☎️ Client first connected to com.example.replace");
    }));
    EXPECT_TRUE(host->isConnected());
    EXPECT_EQ(host->remoteClientIdentifier(), "first");
    EXPECT_TRUE(host->remoteClientProxy());
    EXPECT_TRUE(first->isConnected());
    EXPECT_EQ(clientFlags, 1);
    EXPECT_TRUE(log.contains("☎️ Client first connected to com.example.replace"));
    EXPECT_TRUE(log.contains("☎️🧑🦰 Client connected: true"));

    // Already running / already connected: logged, nothing else.
    host->start();
    first->start([&](bool) { ++completions; });
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(count(log, "☎️ Host is already running"), 1u);
    EXPECT_EQ(count(log, "☎️🧑🦰 Client is already connected"), 1u);
    EXPECT_EQ(completions, 1);

    // A second registration replaces the connection and the proxy; the replaced peer is told that it was
    // replaced (not that the link broke), so it neither believes itself connected nor takes the link back.
    auto replaced = host->connection();
    std::atomic<int> firstInvalidations { 0 }, firstReplacements { 0 };
    first->setInvalidationHandler([&] { ++firstInvalidations; });
    first->setReplacementHandler([&] { ++firstReplacements; });
    auto second = makeClient("second", "com.example.replace", std::make_shared<ScriptedModel>());
    second->start();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 2 && firstReplacements == 1; }));
    EXPECT_EQ(firstInvalidations, 0);
    EXPECT_TRUE(
        log.contains("☎️🧑🦰 Client first was replaced on com.example.replace by a newer registration"));
    EXPECT_EQ(host->remoteClientIdentifier(), "second");
    EXPECT_NE(host->connection(), replaced);
    EXPECT_TRUE(replaced->isInvalidated());
    EXPECT_FALSE(first->isConnected());
    ASSERT_TRUE(spinMainLoopUntil([&] { return clientFlags == 1 - 100; }));
    EXPECT_TRUE(log.contains("☎️ Client second replaced client first on com.example.replace"));

    // The replaced connection's end does not mark the live link disconnected.
    auto marker = std::make_shared<std::atomic<bool>>(false);
    replaced->queue()->async([marker] { *marker = true; });
    ASSERT_TRUE(spinMainLoopUntil([&] { return marker->load(); }));
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_TRUE(host->isConnected());
    EXPECT_EQ(counters->invalidated, 0);

    // The live one ending does, and the replaced client, still listening, takes the link back at once.
    second->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->invalidated == 1 && counters->connected == 3; }));
    // The client is marked connected, then says so and calls its handler.
    ASSERT_TRUE(spinMainLoopUntil([&] {
        return first->isConnected() && clientFlags == 1 - 100 + 1
            && log.contains("☎️ Client first took the link back on com.example.replace");
    }));
    EXPECT_TRUE(host->isConnected());
    EXPECT_EQ(host->remoteClientIdentifier(), "first");
    EXPECT_EQ(clientFlags, 1 - 100 + 1);
    EXPECT_TRUE(log.contains("☎️ Client first took the link back on com.example.replace"));
    EXPECT_TRUE(log.contains("☎️🧑🦰 Client first took the link back on com.example.replace"));
    platform::test::ReplyBox<double> duration;
    host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { duration.set(s); });
    ASSERT_TRUE(spinMainLoopUntil([&] { return duration.has(); }));

    // With no replaced client left, the link's end leaves the host disconnected.
    // The host and the client each learn of the end on their own queues, in either order.
    first->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->invalidated == 2 && firstInvalidations == 1; }));
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_FALSE(host->isConnected());
    EXPECT_EQ(counters->connected, 3);
    EXPECT_EQ(firstInvalidations, 1);

    // A client registering after the last one went (the main application started again) connects; it
    // replaced no one.
    auto third = makeClient("third", "com.example.replace", std::make_shared<ScriptedModel>());
    third->start();
    // The host's line follows its handler's post.
    ASSERT_TRUE(spinMainLoopUntil([&] {
        return counters->connected == 4 && log.contains("☎️ Client third connected to com.example.replace");
    }));
    const auto messages = log.messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                  [](const std::string& message) { return message.find(" replaced client ") != std::string::npos; }),
        1);
    third->invalidate();
    EXPECT_FALSE(counters->offMain);
    EXPECT_FALSE(clientOnMain);
    host->dispose();
}

// Any process of the user can register again and again, each time taking the link over: the lines of
// such registrations are paced, and those held back told with their count when the host goes.
TEST_F(ServiceTest, TheLinesOfRegistrationsThatTakeTheLinkOverArePacedWithACount)
{
    platform::test::ScopedBackend pacing(std::make_shared<platform::test::HeldPacing>());
    LogCapture log;
    auto host = makeHost("com.example.paced");
    auto counters = watch(host);
    host->start();
    std::vector<std::shared_ptr<ServiceClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(
            makeClient("client" + std::to_string(i), "com.example.paced", std::make_shared<ScriptedModel>()));
        clients.back()->start();
        ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == i + 1; }));
    }
    EXPECT_EQ(log.count(" connected to com.example.paced"), 1u);
    EXPECT_EQ(log.count(" replaced client "), 1u);
    host->dispose();
    EXPECT_TRUE(log.contains("☎️ Client client1 connected to com.example.paced (3 of its kind since the last such "
                             "line, not all for the same reason)"));
    EXPECT_TRUE(log.contains("☎️ Client client2 replaced client client1 on com.example.paced (2 of its kind since "
                             "the last such line, not all for the same reason)"));
    for (auto& client : clients)
        client->invalidate();
}

TEST_F(ServiceTest, DisposeSilencesLateCallbacksAndAHostStartedAgainIsResumed)
{
    LogCapture log;
    auto host = makeHost("com.example.dispose");
    auto counters = watch(host);
    host->start();
    auto client = makeClient("client", "com.example.dispose", std::make_shared<ScriptedModel>());
    client->start();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1; }));

    // The peer goes away; its invalidation reaches the host's state, but the owner disposes before the
    // main-thread task runs.
    client->invalidate();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host->isConnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(host->isConnected());
    host->dispose();
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(counters->invalidated, 0);
    EXPECT_TRUE(log.contains("☎️🗑 disposing host: com.example.dispose"));
    EXPECT_FALSE(host->isResumed());
    EXPECT_FALSE(host->host());

    // Started again, the host is published and resumed, and a client connects.
    counters = watch(host);
    host->start();
    EXPECT_TRUE(host->isResumed());
    auto again = makeClient("again", "com.example.dispose", std::make_shared<ScriptedModel>());
    again->start();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1; }));
    host->dispose();
}

// The owner disposes (the panel leaves its window) while the named host hands a registration to the
// host: that registration must not leave the disposed host connected, holding a live connection that
// keeps it alive.
TEST_F(ServiceTest, DisposeWhileARegistrationIsHandledLeavesNothingConnected)
{
    auto entered = std::make_shared<std::atomic<bool>>(false);
    auto heldHost = std::make_shared<std::weak_ptr<ServiceHost>>();
    // The registration goes on once dispose() has taken the named host away, while it waits for it.
    platform::test::ScopedBackend named(std::make_shared<NamedHostsThrough>([entered, heldHost](auto handler) {
        return [entered, heldHost, handler](
                   const std::string& identifier, std::shared_ptr<platform::XPCEndpoint> endpoint) {
            *entered = true;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < deadline) {
                auto strong = heldHost->lock();
                if (!strong || !strong->host())
                    break;
                strong.reset();
                std::this_thread::yield();
            }
            return handler(identifier, std::move(endpoint));
        };
    }));
    auto host = makeHost("com.example.dispose-registering");
    *heldHost = host;
    auto counters = watch(host);
    std::weak_ptr<ServiceHost> weakHost = host;
    host->start();
    auto client = makeClient("client", "com.example.dispose-registering", std::make_shared<ScriptedModel>());
    client->start();
    ASSERT_TRUE(spinMainLoopUntil([&] { return entered->load(); }));
    host->dispose();

    EXPECT_FALSE(host->isConnected());
    EXPECT_FALSE(host->connection());
    EXPECT_FALSE(host->remoteClientProxy());
    EXPECT_FALSE(host->remoteClientIdentifier());
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(counters->connected, 0);
    // Nothing holds the host once its owner lets go.
    host.reset();
    EXPECT_TRUE(spinMainLoopUntil([&] { return weakHost.expired(); }));
    EXPECT_TRUE(spinMainLoopUntil([&] { return !client->isConnected(); }));
    client->invalidate();
}

// The registration's answer and the host's connection reach the client on different threads: when the
// host's connection has already come and gone (its host went away at once), the answer that follows must
// not leave the client believing itself connected to no one.
TEST_F(ServiceTest, AnAnswerThatArrivesAfterTheLinkEndedLeavesTheClientDisconnected)
{
    auto client = makeClient("client", "com.example.answer-late", std::make_shared<ScriptedModel>());
    auto ended = std::make_shared<std::atomic<bool>>(false);
    client->setConnectionHandler([ended](bool connected) {
        if (!connected)
            *ended = true;
    });
    // The host takes the registration, connects, ends the connection and waits until the client has
    // seen that end; only then does the named host answer.
    auto named = keepNamedHost(platform::MachXPCHost::initWithName(
        "com.example.answer-late", [ended](const std::string&, std::shared_ptr<platform::XPCEndpoint> endpoint) {
            auto connection = makeConnection(std::move(endpoint));
            connection->resume();
            connection->invalidate();
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!ended->load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            return platform::MachXPCHost::Answer::taken();
        }));
    ASSERT_TRUE(named);
    named->resume();
    std::atomic<int> completions { 0 };
    std::atomic<bool> answer { false };
    client->start([&](const platform::MachXPCService::Result& result) {
        answer = result.taken();
        ++completions;
    });
    ASSERT_TRUE(spinMainLoopUntil([&] { return completions == 1; }));
    EXPECT_TRUE(ended->load());
    EXPECT_FALSE(answer);
    EXPECT_FALSE(client->isConnected());
    named->dispose();
}

namespace {

// A named host that takes every registration without connecting back, keeping the endpoint of the
// latest: its client is linked, and the case connects to its listener as it likes.
struct TakingHost {
    explicit TakingHost(const std::string& name)
    {
        named = keepNamedHost(platform::MachXPCHost::initWithName(
            name, [latest = latest](const std::string&, std::shared_ptr<platform::XPCEndpoint> endpoint) {
                std::lock_guard lock(latest->mutex);
                latest->endpoint = std::move(endpoint);
                return platform::MachXPCHost::Answer::taken();
            }));
        if (named)
            named->resume();
    }
    std::shared_ptr<platform::XPCEndpoint> endpoint() const
    {
        std::lock_guard lock(latest->mutex);
        return latest->endpoint;
    }
    struct Latest {
        mutable std::mutex mutex;
        std::shared_ptr<platform::XPCEndpoint> endpoint;
    };
    std::shared_ptr<Latest> latest = std::make_shared<Latest>();
    std::shared_ptr<platform::MachXPCHost> named;
};

} // namespace

// The host connects as soon as the client registers, so its connection may reach the client's listener
// while the client is being invalidated: it must be refused, or it lives on with the host connected.
TEST_F(ServiceTest, AConnectionThatArrivesAfterInvalidateIsRefused)
{
    TakingHost host("com.example.late");
    ASSERT_TRUE(host.named);
    auto client = makeClient("late", "com.example.late", std::make_shared<ScriptedModel>());
    ASSERT_TRUE(registerAndWait(*client).value_or(Registration {}).taken());
    ASSERT_TRUE(host.endpoint());
    client->invalidate();
    auto connection = makeConnection(host.endpoint());
    auto ended = std::make_shared<std::atomic<bool>>(false);
    connection->setInvalidationHandler([ended] { *ended = true; });
    connection->resume();
    EXPECT_TRUE(spinMainLoopUntil([&] { return ended->load(); }));
    EXPECT_FALSE(client->isConnected());
    host.named->dispose();
}

// A client answers on every connection its listener brought in, the ones a later connection replaced
// too: invalidating or releasing it ends them all, so that none goes on answering calls from the
// link's threads for a client that is gone (or a program that is ending).
TEST_F(ServiceTest, InvalidatingOrReleasingTheClientEndsEveryConnectionItAccepted)
{
    for (const bool release : { false, true }) {
        SCOPED_TRACE(release ? "released" : "invalidated");
        TakingHost host("com.example.many");
        ASSERT_TRUE(host.named);
        auto client = makeClient("many", "com.example.many", std::make_shared<ScriptedModel>());
        ASSERT_TRUE(registerAndWait(*client).value_or(Registration {}).taken());
        auto ended = std::make_shared<std::atomic<int>>(0);
        std::vector<std::shared_ptr<platform::XPCConnection>> peers;
        for (int i = 0; i < 3; ++i) {
            auto peer = makeConnection(host.endpoint());
            peer->setRemoteObjectInterface(MUVRemoteModelInterface());
            peer->setInvalidationHandler([ended] { ++*ended; });
            peer->resume();
            // Answered: the client accepted it, and the earlier ones stay in its hands, replaced.
            platform::test::ReplyBox<double> duration;
            MUVRemoteModelProxy(peer->remoteObjectProxy())
                .muvRemoteTimelineDurationWithCompletionHandler([&](double seconds) { duration.set(seconds); });
            ASSERT_TRUE(spinMainLoopUntil([&] { return duration.has(); }));
            peers.push_back(std::move(peer));
        }
        EXPECT_EQ(*ended, 0);
        if (release)
            client.reset();
        else
            client->invalidate();
        EXPECT_TRUE(spinMainLoopUntil([&] { return *ended == 3; })) << *ended << " of 3 ended";
        for (auto& peer : peers)
            peer->invalidate();
        host.named->dispose();
    }
}

// A host that ends each link before it starts, telling the client it keeps it no more, with a client
// that registers again whenever told: the client's lines of each round are paced, however fast the
// rounds come.
TEST_F(ServiceTest, AHostThatTellsTheClientAtOnceAgainAndAgainHasTheClientsLinesPaced)
{
    const std::string name = "com.example.tells-at-once";
    platform::test::ScopedBackend pacing(std::make_shared<platform::test::HeldPacing>());
    LogCapture log;
    auto named = keepNamedHost(platform::MachXPCHost::initWithName(
        name, [](const std::string&, std::shared_ptr<platform::XPCEndpoint> endpoint) {
            platform::XPCConnection::make(std::move(endpoint))->invalidate(unplacedEndReason);
            return platform::MachXPCHost::Answer::taken();
        }));
    ASSERT_TRUE(named);
    named->resume();
    auto client = makeClient("again", name, std::make_shared<ScriptedModel>());
    auto told = std::make_shared<std::atomic<int>>(0);
    client->setUnplacedHandler([told] { ++*told; });
    for (int round = 1; round <= 20; ++round) {
        ASSERT_TRUE(registerAndWait(*client)) << round;
        ASSERT_TRUE(spinMainLoopUntil([&] { return *told == round; })) << round;
    }
    EXPECT_EQ(log.count("☎️🧑🦰 Client connected: true"), 1u);
    EXPECT_LE(log.count("☎️🧑🦰 The link ended before its registration was answered"), 1u);
    EXPECT_EQ(log.count("☎️🧑🦰 Client again is no longer kept to take the link back on " + name), 1u);
    client->invalidate();
    named->dispose();
}

// A connectionHandler may wait for what its link brings once linked, such as the host's first call:
// the connection that brings it is taken while the handler runs.
TEST_F(ServiceTest, AConnectionHandlerThatWaitsForTheHostsFirstCallIsServed)
{
    TakingHost host("com.example.first-call");
    ASSERT_TRUE(host.named);
    auto model = std::make_shared<ScriptedModel>();
    auto client = makeClient("waits", "com.example.first-call", model);
    struct Seen {
        std::atomic<bool> told { false }, servedWhileTold { false };
    };
    auto seen = std::make_shared<Seen>();
    // Its bound only ends a wait that would be for good.
    client->setConnectionHandler([seen, model](bool connected) {
        if (!connected)
            return;
        seen->told = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (model->record().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        seen->servedWhileTold = !model->record().empty();
    });
    client->start();
    // The host answered before it connects, and connects while the client is telling of the answer.
    ASSERT_TRUE(spinMainLoopUntil([&] { return seen->told.load(); }));
    auto peer = makeConnection(host.endpoint());
    peer->setRemoteObjectInterface(MUVRemoteModelInterface());
    peer->resume();
    MUVRemoteModelProxy(peer->remoteObjectProxy()).muvRemoteMovePlayheadTo(1);
    ASSERT_TRUE(spinMainLoopUntil([&] { return !model->record().empty(); }));
    client->setConnectionHandler(nullptr);
    client.reset();
    EXPECT_TRUE(seen->servedWhileTold);
    peer->invalidate();
    host.named->dispose();
}

// A client released on one thread while its connectionHandler runs on another: the release returns
// only once that call has, and no handler of the client starts after it.
TEST_F(ServiceTest, NoHandlerOfAClientRunsOnceItsReleaseReturned)
{
    TakingHost host("com.example.release-while-told");
    ASSERT_TRUE(host.named);
    auto client = makeClient("released", "com.example.release-while-told", std::make_shared<ScriptedModel>());
    struct Seen {
        std::atomic<bool> told { false }, returned { false }, handlerLeft { false }, leftBeforeReturn { false };
        std::atomic<int> after { 0 };
    };
    auto seen = std::make_shared<Seen>();
    // Waits for the release to return, which it must not while this runs; the bound only ends the wait
    // where it does not.
    client->setConnectionHandler([seen](bool) {
        if (seen->returned) {
            ++seen->after;
            return;
        }
        seen->told = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!seen->returned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        seen->handlerLeft = true;
    });
    for (auto handler : { &ServiceClient::setInvalidationHandler, &ServiceClient::setInterruptionHandler,
             &ServiceClient::setReplacementHandler, &ServiceClient::setUnplacedHandler })
        ((*client).*handler)([seen] {
            if (seen->returned)
                ++seen->after;
        });
    client->start([seen](bool) {
        if (seen->returned)
            ++seen->after;
    });
    ASSERT_TRUE(spinMainLoopUntil([&] { return seen->told.load(); }));
    std::thread releasing([&client, seen] {
        client.reset();
        seen->leftBeforeReturn = seen->handlerLeft.load();
        seen->returned = true;
    });
    releasing.join();
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_TRUE(seen->leftBeforeReturn);
    EXPECT_EQ(seen->after, 0);
    host.named->dispose();
}

TEST_F(ServiceTest, AClientWithoutDelegateRefusesAndAReleasedClientIsSilent)
{
    LogCapture log;
    // Registrations counted as they reach the host and as it has answered them. The second is held
    // where it reaches the host until its client is released, so that the client cannot hear its answer
    // first.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    auto reached = std::make_shared<std::atomic<int>>(0), answered = std::make_shared<std::atomic<int>>(0);
    platform::test::ScopedBackend named(std::make_shared<NamedHostsThrough>([reached, answered, gate](auto handler) {
        return [reached, answered, gate, handler](
                   const std::string& identifier, std::shared_ptr<platform::XPCEndpoint> endpoint) {
            if (++*reached == 2) {
                std::unique_lock lock(gate->mutex);
                gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->open; });
            }
            auto answer = handler(identifier, std::move(endpoint));
            ++*answered;
            return answer;
        };
    }));
    auto host = makeHost("com.example.nodelegate");
    auto counters = watch(host);
    host->start();
    auto client = makeClient("nobody", "com.example.nodelegate", nullptr);
    client->start();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->invalidated == 1; }));
    EXPECT_TRUE(log.contains("☎️🧑🦰 Error: delegate is nil, no connection will be made"));
    EXPECT_FALSE(host->isConnected());

    std::atomic<bool> completed { false };
    auto released = makeClient("released", "com.example.nodelegate", std::make_shared<ScriptedModel>());
    released->start([&](const platform::MachXPCService::Result&) { completed = true; });
    // Released while the host takes its registration: the host finds its listener gone, or links and
    // sees the link end at once.
    ASSERT_TRUE(spinMainLoopUntil([&] { return *reached == 2; }));
    released.reset();
    EXPECT_TRUE(log.contains("* { ServiceClient released }"));
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    ASSERT_TRUE(spinMainLoopUntil([&] { return *answered == 2 && !host->isConnected(); }));
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_FALSE(completed);
    host->dispose();
    host.reset(); // the last reference goes once the ended connection lets its callbacks go
    EXPECT_TRUE(spinMainLoopUntil([&] { return log.contains("* { ☎️🗑 ServiceHost com.example.nodelegate }"); }));
}

namespace {

// While it lives the process can make at most `spare` new descriptors.
class NoDescriptorToSpare {
public:
    explicit NoDescriptorToSpare(int spare = 0)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit starving = m_saved;
        starving.rlim_cur = static_cast<rlim_t>(lowestFree + spare);
        ::setrlimit(RLIMIT_NOFILE, &starving);
    }
    ~NoDescriptorToSpare() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    NoDescriptorToSpare(const NoDescriptorToSpare&) = delete;
    NoDescriptorToSpare& operator=(const NoDescriptorToSpare&) = delete;

private:
    rlimit m_saved {};
};

} // namespace

// A registration the host takes but cannot make the connection for (no descriptor to spare) would
// leave both ends waiting for good, the client told it is linked; one it can make the connection for
// but not the work that follows (the toolkit's threads that draw what the link brings each need a
// descriptor, and the program ends when one cannot be made) would end the process. Both are refused
// with the reason, the live state untouched, and the client's next registration links.
TEST_F(ServiceTest, ARegistrationTheHostCannotConnectBackToIsRefusedWithTheReasonAndTheNextOneLinks)
{
    LogCapture log;
    const std::string name = "com.example.no-descriptor";
    // The descriptors the next registration's handler may make; none starved when negative.
    auto spare = std::make_shared<std::atomic<int>>(-1);
    platform::test::ScopedBackend named(std::make_shared<NamedHostsThrough>([spare](auto handler) {
        return [spare, handler](const std::string& identifier, std::shared_ptr<platform::XPCEndpoint> endpoint) {
            std::optional<NoDescriptorToSpare> starving;
            if (const int allowed = spare->exchange(-1); allowed >= 0)
                starving.emplace(allowed);
            return handler(identifier, std::move(endpoint));
        };
    }));
    auto host = makeHost(name);
    auto counters = watch(host);
    host->start();
    // A link, another that replaces it, and their ends: what the sanitizers meet first they meet with
    // descriptors to spare (their type checks need a pipe).
    std::vector<std::shared_ptr<ServiceClient>> earlier;
    for (const auto* identifier : { "first", "second" }) {
        earlier.push_back(makeClient(identifier, name, std::make_shared<ScriptedModel>()));
        auto linked = registerAndWait(*earlier.back());
        ASSERT_TRUE(linked && linked->taken());
    }
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 2; }));
    for (auto& each : earlier)
        each->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return !host->isConnected(); }));
    spinMainLoopUntilQueuedWorkRan();
    const int connectedBefore = counters->connected;

    auto client = makeClient("client", name, std::make_shared<ScriptedModel>());
    // The connected state is told at every answer, the refusals' too, before the completion (on the
    // link's thread: read once the completion ran).
    auto told = std::make_shared<std::vector<bool>>();
    client->setConnectionHandler([told](bool connected) { told->push_back(connected); });
    // None at all; room for the connection's socket pair, not for what the link's work needs.
    for (int allowed : { 0, 4 }) {
        *spare = allowed;
        told->clear();
        auto refused = registerAndWait(*client);
        EXPECT_EQ(*told, std::vector<bool> { false }) << allowed;
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->kind, Registration::Kind::refused) << allowed;
        EXPECT_NE(refused->reason.find("Too many open files"), std::string::npos) << allowed << ": " << refused->reason;
        EXPECT_FALSE(client->isConnected());
        spinMainLoopUntilQueuedWorkRan();
        EXPECT_FALSE(host->isConnected());
        EXPECT_EQ(counters->connected, connectedBefore);
    }

    told->clear();
    auto again = registerAndWait(*client);
    EXPECT_EQ(*told, std::vector<bool> { true });
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->taken()) << again->reason;
    EXPECT_TRUE(spinMainLoopUntil([&] { return host->isConnected() && client->isConnected(); }));
    client->setConnectionHandler(nullptr);
    client->invalidate();
    host->dispose();
}

// A link that ends at once (its client refuses it, or quits right after registering) is told to the
// host's owner as it happened: connected, then ended, so that the panel never shows a link that is gone.
TEST_F(ServiceTest, ALinkThatEndsAtOnceIsToldConnectedThenEnded)
{
    const std::string name = "com.example.ends-at-once";
    auto host = makeHost(name);
    auto told = std::make_shared<std::string>();
    host->setConnectionHandler([told] { *told += "connected "; });
    host->setInvalidationHandler([told] { *told += "ended "; });
    host->start();
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        told->clear();
        // Without a delegate the client refuses the host's connection: it ends as it starts.
        auto client = makeClient("nobody", name, nullptr);
        client->start();
        ASSERT_TRUE(spinMainLoopUntil([&] { return std::count(told->begin(), told->end(), ' ') == 2; })) << *told;
        spinMainLoopUntilQueuedWorkRan();
        EXPECT_EQ(*told, "connected ended ");
        EXPECT_FALSE(host->isConnected());
        client->invalidate();
    }
    host->dispose();
}

// The connected state is told at once on the link's thread that sets it: a main application that waits
// on its main thread for the link, serving nothing there meanwhile, hears of it.
TEST_F(ServiceTest, AMainThreadThatWaitsForTheLinkHearsOfIt)
{
    const std::string name = "com.example.waiting-main";
    auto host = makeHost(name);
    host->start();
    auto client = makeClient("com.muvola.MUV", name, std::make_shared<ScriptedModel>());
    struct Heard {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<bool> connected;
    };
    auto heard = std::make_shared<Heard>();
    client->setConnectionHandler([heard](bool connected) {
        std::lock_guard lock(heard->mutex);
        heard->connected = connected;
        heard->changed.notify_all();
    });
    client->start();
    {
        std::unique_lock lock(heard->mutex);
        EXPECT_TRUE(
            heard->changed.wait_for(lock, std::chrono::seconds(20), [&] { return heard->connected.has_value(); }));
        EXPECT_EQ(heard->connected, true);
    }
    client->setConnectionHandler(nullptr);
    client->invalidate();
    host->dispose();
}

// A client is released where its owner lets it go, even while a link thread is inside one of its
// callbacks: its line is said then, its connections end, the release returns once that callback has,
// and none of its handlers runs after.
TEST_F(ServiceTest, AClientIsReleasedWhereItsOwnerLetsItGoWhileTheLinkIsInItsCallback)
{
    const std::string name = "com.example.released-in-callback";
    auto host = makeHost(name);
    host->start();
    auto client = makeClient("held", name, std::make_shared<ScriptedModel>());
    ASSERT_TRUE(registerAndWait(*client).value_or(Registration {}).taken());
    struct Gate {
        std::atomic<bool> inside { false }, open { false }, left { false };
        std::atomic<int> laterHandlers { 0 };
    };
    auto gate = std::make_shared<Gate>();
    // The link's end holds the connection's thread in the client's callback until the owner's release
    // has begun (its line said).
    const int token = platform::addLogObserver([gate](const platform::LogEntry& entry) {
        if (entry.message == "* { ServiceClient held }")
            gate->open = true;
    });
    client->setConnectionHandler([gate](bool connected) {
        if (connected)
            return;
        gate->inside = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!gate->open && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        gate->left = true;
    });
    client->setInvalidationHandler([gate] { ++gate->laterHandlers; });
    std::weak_ptr<ServiceClient> weak = client;
    host->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return gate->inside.load(); }));
    {
        LogCapture log;
        client.reset();
        EXPECT_TRUE(gate->left);
        EXPECT_TRUE(weak.expired());
        EXPECT_TRUE(log.contains("* { ServiceClient held }"));
    }
    platform::removeLogObserver(token);
    ASSERT_TRUE(spinMainLoopUntil([&] { return !host->isConnected(); }));
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(gate->laterHandlers, 0);
    host->dispose();
}

// The client is told its changes one at a time, in their order, whichever threads make them: a link
// that ends while the client is still being told it was taken is told ended after that, never before.
TEST_F(ServiceTest, AClientIsToldOfALinkThatEndsAsItIsTakenInTheOrderOfThoseChanges)
{
    const std::string name = "com.example.told-in-order";
    auto host = makeHost(name);
    host->start();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        auto client = makeClient("com.muvola.MUV", name, std::make_shared<ScriptedModel>());
        struct Values {
            std::mutex mutex;
            std::vector<bool> told;
            std::atomic<bool> beingTold { false }, ended { false };
        };
        auto values = std::make_shared<Values>();
        std::weak_ptr<ServiceClient> weakClient = client;
        // Told it is linked, the client takes its time: the link ends meanwhile, and an end told out of
        // turn would be told, and the state changed, within it.
        client->setConnectionHandler([values, weakClient](bool connected) {
            if (connected) {
                values->beingTold = true;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                while (!values->ended && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                for (auto client = weakClient.lock();
                     client && client->isConnected() && std::chrono::steady_clock::now() < until;)
                    std::this_thread::yield();
            }
            std::lock_guard lock(values->mutex);
            values->told.push_back(connected);
        });
        client->start();
        ASSERT_TRUE(spinMainLoopUntil([&] { return values->beingTold.load(); }));
        host->invalidate();
        values->ended = true;
        ASSERT_TRUE(spinMainLoopUntil([&] {
            std::lock_guard lock(values->mutex);
            return values->told.size() == 2;
        }));
        spinMainLoopUntilQueuedWorkRan();
        std::lock_guard lock(values->mutex);
        EXPECT_EQ(values->told, (std::vector<bool> { true, false }));
        EXPECT_FALSE(client->isConnected());
    }
    host->dispose();
}
