#include "ScriptedModel.hpp"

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
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

using namespace muvxpctest;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;
using platform::test::spinMainLoopUntilQueuedWorkRan;

namespace {

void useTemporaryRuntimeFolder()
{
    static bool done = [] {
        char pattern[] = "/tmp/muvxpc-tests-XXXXXX";
        setenv("XDG_RUNTIME_DIR", mkdtemp(pattern), 1);
        return true;
    }();
    (void)done;
}

std::size_t count(const LogCapture& log, const std::string& message)
{
    auto messages = log.messages();
    return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), message));
}

struct Counters {
    std::atomic<int> connected { 0 }, interrupted { 0 }, invalidated { 0 };
    std::atomic<bool> offMain { false };
};

std::shared_ptr<Counters> watch(const std::shared_ptr<ServiceHost>& host)
{
    auto counters = std::make_shared<Counters>();
    auto check = [counters] {
        if (!platform::isMainThread())
            counters->offMain = true;
    };
    host->setConnectionHandler([counters, check] { check(), ++counters->connected; });
    host->setInterruptionHandler([counters, check] { check(), ++counters->interrupted; });
    host->setInvalidationHandler([counters, check] { check(), ++counters->invalidated; });
    return counters;
}

// Publishes named hosts whose registrations pass through `wrap` on their way to the host.
class NamedHostsThrough : public ServiceHost::NamedHostMaker {
public:
    using Handler = platform::MachXPCHost::ConnectionHandler;
    explicit NamedHostsThrough(std::function<Handler(Handler)> wrap)
        : m_wrap(std::move(wrap))
    {
    }
    std::shared_ptr<platform::MachXPCHost> publish(const std::string& name, Handler handler) override
    {
        return NamedHostMaker::publish(name, m_wrap(std::move(handler)));
    }

private:
    std::function<Handler(Handler)> m_wrap;
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { useTemporaryRuntimeFolder(); }
    // Tests read each registration's line; their pace is the named host's tests' concern.
    platform::test::ScopedBackend<platform::test::HastyPacing> hastyPacing {
        std::make_shared<platform::test::HastyPacing>()
    };
};

} // namespace

TEST_F(ServiceTest, StartingTwicePublishesAndResumesOnce)
{
    LogCapture log;
    auto host = ServiceHost::make("com.example.start-twice");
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
    EXPECT_EQ(messages.size(), 2u);
    host->dispose();
}

TEST_F(ServiceTest, StartFailsWhenTheNameIsTaken)
{
    auto other = platform::MachXPCHost::initWithName("com.example.taken", nullptr);
    ASSERT_TRUE(other);
    LogCapture log;
    auto host = ServiceHost::make("com.example.taken");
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
    auto host = ServiceHost::make("com.example.replace");
    auto counters = watch(host);
    host->start();

    auto first = ServiceClient::make("first", "com.example.replace", std::make_shared<ScriptedModel>());
    std::atomic<int> completions { 0 };
    std::atomic<int> clientFlags { 0 };
    std::atomic<bool> clientOffMain { false };
    // Told of every change of the connected state, the registration's answer first, on the main thread.
    first->setConnectionHandler([&](bool connected) {
        clientOffMain = clientOffMain || !platform::isMainThread();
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
        return counters->connected == 1 && completions == 1 && log.contains("☎️🧑🦰 Client connection resumed");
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
    auto second = ServiceClient::make("second", "com.example.replace", std::make_shared<ScriptedModel>());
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
    ASSERT_TRUE(spinMainLoopUntil([&] { return first->isConnected() && clientFlags == 1 - 100 + 1; }));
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
    auto third = ServiceClient::make("third", "com.example.replace", std::make_shared<ScriptedModel>());
    third->start();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 4; }));
    EXPECT_TRUE(log.contains("☎️ Client third connected to com.example.replace"));
    const auto messages = log.messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                  [](const std::string& message) { return message.find(" replaced client ") != std::string::npos; }),
        1);
    third->invalidate();
    EXPECT_FALSE(counters->offMain);
    EXPECT_FALSE(clientOffMain);
    host->dispose();
}

// Any process of the user can register again and again, each time taking the link over: the lines of
// such registrations are paced, and those held back told with their count when the host goes.
TEST_F(ServiceTest, TheLinesOfRegistrationsThatTakeTheLinkOverArePacedWithACount)
{
    platform::test::ScopedBackend pacing(std::make_shared<platform::test::HeldPacing>());
    LogCapture log;
    auto host = ServiceHost::make("com.example.paced");
    auto counters = watch(host);
    host->start();
    std::vector<std::shared_ptr<ServiceClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(
            ServiceClient::make("client" + std::to_string(i), "com.example.paced", std::make_shared<ScriptedModel>()));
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
    auto host = ServiceHost::make("com.example.dispose");
    auto counters = watch(host);
    host->start();
    auto client = ServiceClient::make("client", "com.example.dispose", std::make_shared<ScriptedModel>());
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
    auto again = ServiceClient::make("again", "com.example.dispose", std::make_shared<ScriptedModel>());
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
    auto host = ServiceHost::make("com.example.dispose-registering");
    *heldHost = host;
    auto counters = watch(host);
    std::weak_ptr<ServiceHost> weakHost = host;
    host->start();
    auto client = ServiceClient::make("client", "com.example.dispose-registering", std::make_shared<ScriptedModel>());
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
    auto client = ServiceClient::make("client", "com.example.answer-late", std::make_shared<ScriptedModel>());
    auto ended = std::make_shared<std::atomic<bool>>(false);
    client->setConnectionHandler([ended](bool connected) {
        if (!connected)
            *ended = true;
    });
    // The host takes the registration, connects, ends the connection and waits until the client has
    // seen that end; only then does the named host answer.
    auto named = platform::MachXPCHost::initWithName(
        "com.example.answer-late", [ended](const std::string&, std::shared_ptr<platform::XPCEndpoint> endpoint) {
            auto connection = platform::XPCConnection::make(std::move(endpoint));
            connection->resume();
            connection->invalidate();
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!ended->load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            return platform::MachXPCHost::Answer::taken();
        });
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

// The host connects as soon as the client registers, so its connection may reach the client's listener
// while the client is being invalidated: it must be refused, or it lives on with the host connected.
TEST_F(ServiceTest, AConnectionThatArrivesAfterInvalidateIsRefused)
{
    auto client = ServiceClient::make("late", "com.example.late", std::make_shared<ScriptedModel>());
    auto listener = platform::XPCListener::anonymousListener();
    auto connection = platform::XPCConnection::make(listener->endpoint());
    client->invalidate();
    EXPECT_FALSE(client->shouldAcceptNewConnection(*listener, connection));
    EXPECT_FALSE(connection->isInvalidated()); // the listener ends what its delegate refuses
    connection->invalidate();
    listener->invalidate();
}

// A client answers on every connection its listener brought in, the ones a later connection replaced
// too: invalidating or releasing it ends them all, so that none goes on answering calls from the
// link's threads for a client that is gone (or a program that is ending).
TEST_F(ServiceTest, InvalidatingOrReleasingTheClientEndsEveryConnectionItAccepted)
{
    for (const bool release : { false, true }) {
        SCOPED_TRACE(release ? "released" : "invalidated");
        auto client = ServiceClient::make("many", "com.example.many", std::make_shared<ScriptedModel>());
        auto listener = platform::XPCListener::anonymousListener();
        listener->setDelegate(client);
        listener->resume();
        auto ended = std::make_shared<std::atomic<int>>(0);
        std::vector<std::shared_ptr<platform::XPCConnection>> peers;
        for (int i = 0; i < 3; ++i) {
            auto peer = platform::XPCConnection::make(listener->endpoint());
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
        listener->invalidate();
    }
}

TEST_F(ServiceTest, AClientWithoutDelegateRefusesAndAReleasedClientIsSilent)
{
    LogCapture log;
    auto host = ServiceHost::make("com.example.nodelegate");
    auto counters = watch(host);
    host->start();
    auto client = ServiceClient::make("nobody", "com.example.nodelegate", nullptr);
    client->start();
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->invalidated == 1; }));
    EXPECT_TRUE(log.contains("☎️🧑🦰 Error: delegate is nil, no connection will be made"));
    EXPECT_FALSE(host->isConnected());

    std::atomic<bool> completed { false };
    auto released = ServiceClient::make("released", "com.example.nodelegate", std::make_shared<ScriptedModel>());
    released->start([&](const platform::MachXPCService::Result&) { completed = true; });
    released.reset();
    // A link thread may hold the client for a moment (its callbacks lock a weak reference): it ends
    // when that thread lets go.
    EXPECT_TRUE(spinMainLoopUntil([&] { return log.contains("* { ServiceClient released }"); }));
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->invalidated == 2; }));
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

using Registration = platform::MachXPCService::Result;

std::optional<Registration> registerAndWait(ServiceClient& client)
{
    auto answer = std::make_shared<std::optional<Registration>>();
    client.start([answer](const Registration& result) { *answer = result; });
    if (!spinMainLoopUntil([&] { return answer->has_value(); }))
        return std::nullopt;
    return *answer;
}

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
    auto host = ServiceHost::make(name);
    auto counters = watch(host);
    host->start();
    // A link, another that replaces it, and their ends: what the sanitizers meet first they meet with
    // descriptors to spare (their type checks need a pipe).
    std::vector<std::shared_ptr<ServiceClient>> earlier;
    for (const auto* identifier : { "first", "second" }) {
        earlier.push_back(ServiceClient::make(identifier, name, std::make_shared<ScriptedModel>()));
        auto linked = registerAndWait(*earlier.back());
        ASSERT_TRUE(linked && linked->taken());
    }
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 2; }));
    for (auto& each : earlier)
        each->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return !host->isConnected(); }));
    spinMainLoopUntilQueuedWorkRan();
    const int connectedBefore = counters->connected;

    auto client = ServiceClient::make("client", name, std::make_shared<ScriptedModel>());
    // The connected state is told at every answer, the refusals' too, before the completion.
    std::vector<bool> told;
    client->setConnectionHandler([&](bool connected) { told.push_back(connected); });
    // None at all; room for the connection's socket pair, not for what the link's work needs.
    for (int allowed : { 0, 4 }) {
        *spare = allowed;
        told.clear();
        auto refused = registerAndWait(*client);
        EXPECT_EQ(told, std::vector<bool> { false }) << allowed;
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->kind, Registration::Kind::refused) << allowed;
        EXPECT_NE(refused->reason.find("Too many open files"), std::string::npos) << allowed << ": " << refused->reason;
        EXPECT_FALSE(client->isConnected());
        spinMainLoopUntilQueuedWorkRan();
        EXPECT_FALSE(host->isConnected());
        EXPECT_EQ(counters->connected, connectedBefore);
    }

    told.clear();
    auto again = registerAndWait(*client);
    EXPECT_EQ(told, std::vector<bool> { true });
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->taken()) << again->reason;
    EXPECT_TRUE(spinMainLoopUntil([&] { return host->isConnected() && client->isConnected(); }));
    client->invalidate();
    host->dispose();
}

namespace {

// A listener's two ends, as a registrant makes them by hand: its endpoint, registered, and the end it
// would accept connections on, which it may close, fill or keep unread.
struct RawListener {
    enum class State { closed, full, unread };
    explicit RawListener(State state)
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return;
        listening = platform::UniqueFd(pair[0]);
        endpoint = std::make_shared<platform::XPCEndpoint>(platform::UniqueFd(pair[1]));
        if (state == State::closed)
            listening.reset();
        if (state == State::full)
            while (::send(endpoint->descriptor(), "c", 1, MSG_DONTWAIT | MSG_NOSIGNAL) == 1) { }
    }
    platform::UniqueFd listening;
    std::shared_ptr<platform::XPCEndpoint> endpoint;
};

// Registers as the main application does, from another thread than the main one; gives the answer.
std::optional<platform::Value> registerRaw(const std::string& host, const RawListener& listener)
{
    auto answer = std::make_shared<std::optional<platform::Value>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([answer, done, host, endpoint = listener.endpoint] {
        *answer = platform::test::registerAsAnotherBuild(
            host, "com.muvola.MUV", platform::Value(platform::MachXPCHost::linkVersion), *endpoint);
        *done = true;
    }).detach();
    if (!spinMainLoopUntil([&] { return done->load(); }))
        return std::nullopt;
    return *answer;
}

bool takenIn(const std::optional<platform::Value>& answer)
{
    auto* result = answer ? answer->find("result") : nullptr;
    return result && result->boolValue().value_or(false);
}

std::string reasonIn(const std::optional<platform::Value>& answer)
{
    auto* reason = answer ? answer->find("reason") : nullptr;
    return reason && reason->stringValue() ? *reason->stringValue() : std::string();
}

} // namespace

// Registrations whose listener cannot be reached (closed, or full of connections never read) are
// refused before anything of the live link changes: the main application keeps its link, is never told
// it was replaced, and the panel hears of no change; their lines are paced. Registrants that do link,
// however many, never push the main application that had the link out of its place to take it back.
TEST_F(ServiceTest, RegistrationsThatCannotStandLeaveTheLiveLinkAndTheMainApplicationsPlaceAlone)
{
    const std::string name = "com.example.unreachable";
    auto host = ServiceHost::make(name);
    auto counters = watch(host);
    host->start();
    auto model = std::make_shared<ScriptedModel>();
    auto main = ServiceClient::make("com.muvola.MUV", name, model);
    std::atomic<int> mainReplaced { 0 }, mainEnded { 0 };
    main->setReplacementHandler([&] { ++mainReplaced; });
    main->setInvalidationHandler([&] { ++mainEnded; });
    auto linked = registerAndWait(*main);
    ASSERT_TRUE(linked && linked->taken());
    ASSERT_TRUE(spinMainLoopUntil([&] { return counters->connected == 1 && main->isConnected(); }));
    const auto live = host->connection();

    {
        platform::test::ScopedBackend pacing(std::make_shared<platform::test::HeldPacing>());
        LogCapture log;
        // More of them than the host keeps replaced clients, were they counted as such.
        for (auto state : { RawListener::State::closed, RawListener::State::full })
            for (int i = 0; i < 12; ++i) {
                RawListener listener(state);
                ASSERT_TRUE(listener.endpoint);
                auto answer = registerRaw(name, listener);
                ASSERT_TRUE(answer) << "no answer";
                EXPECT_FALSE(takenIn(answer));
                EXPECT_NE(reasonIn(answer).find("cannot reach the listener"), std::string::npos) << reasonIn(answer);
            }
        spinMainLoopUntilQueuedWorkRan();
        EXPECT_EQ(host->connection(), live);
        EXPECT_FALSE(live->isInvalidated());
        EXPECT_EQ(counters->connected, 1);
        EXPECT_EQ(counters->invalidated, 0);
        EXPECT_TRUE(main->isConnected());
        EXPECT_EQ(mainReplaced, 0);
        EXPECT_EQ(log.count(" replaced client "), 0u);
        // Said once, by the host, which knows whose listener it was.
        EXPECT_EQ(log.count("cannot reach the listener"), 1u);
        EXPECT_EQ(
            log.count("☎️ Could not connect to client com.muvola.MUV on " + name + ": cannot reach the listener: "),
            1u);
    }
    platform::test::ReplyBox<double> duration;
    host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { duration.set(s); });
    ASSERT_TRUE(spinMainLoopUntil([&] { return duration.has(); }));

    // Registrants that link, each replacing the one before, keep their listeners and never accept;
    // once they all go, the link comes back to the main application.
    std::vector<RawListener> linking;
    for (int i = 0; i < 12; ++i) {
        linking.emplace_back(RawListener::State::unread);
        ASSERT_TRUE(takenIn(registerRaw(name, linking.back())));
    }
    ASSERT_TRUE(spinMainLoopUntil([&] { return mainReplaced == 1; }));
    EXPECT_FALSE(main->isConnected());
    linking.clear();
    EXPECT_TRUE(spinMainLoopUntil([&] { return main->isConnected() && host->isConnected(); }));
    EXPECT_EQ(mainEnded, 0);
    platform::test::ReplyBox<double> again;
    host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { again.set(s); });
    EXPECT_TRUE(spinMainLoopUntil([&] { return again.has(); }));
    main->invalidate();
    host->dispose();
}

namespace {

// The main application as the stand-in behaves: told the link broke, it registers again; replaced, it
// waits to be given the link back.
struct MainApplication {
    explicit MainApplication(const std::string& hostName)
        : client(ServiceClient::make("com.muvola.MUV", hostName, std::make_shared<ScriptedModel>()))
    {
        std::weak_ptr<ServiceClient> weak = client;
        client->setInvalidationHandler([weak, ended = ended] {
            ++*ended;
            if (auto client = weak.lock())
                client->start();
        });
    }
    ~MainApplication() { leave(); }
    void leave()
    {
        client->setInvalidationHandler(nullptr);
        client->invalidate();
    }
    std::shared_ptr<ServiceClient> client;
    std::shared_ptr<std::atomic<int>> ended = std::make_shared<std::atomic<int>>(0);
};

// Another process registering under the main application's name: with a client that serves the
// panel's calls, or with a listener that never takes a connection.
struct Registrant {
    Registrant(const std::string& hostName, bool serves)
    {
        if (serves) {
            client = ServiceClient::make("com.muvola.MUV", hostName, std::make_shared<ScriptedModel>());
            auto linked = registerAndWait(*client);
            taken = linked && linked->taken();
        } else {
            raw.emplace(RawListener::State::unread);
            taken = takenIn(registerRaw(hostName, *raw));
        }
    }
    void leave()
    {
        if (client)
            client->invalidate();
        raw.reset();
    }
    std::shared_ptr<ServiceClient> client;
    std::optional<RawListener> raw;
    bool taken = false;
};

} // namespace

// Whoever registers before, between or after it, and however briefly each held the link, the main
// application has the link back within two seconds of the others going: one replaced within moments
// never pushes out the one that held the link, and one that loses its place is told, and registers
// again.
TEST_F(ServiceTest, TheMainApplicationGetsTheLinkBackWhateverTheOrderOfTheOthers)
{
    struct Order {
        int before, after;
        bool othersServe;
        // How long the main application holds the link before the others after it come, and how long
        // each of those holds it before the next.
        std::chrono::milliseconds holds, othersHold {};
    };
    using std::chrono::milliseconds;
    const Order orders[] = {
        { 0, 0, false, milliseconds(300) },
        { 0, 1, false, milliseconds(300) },
        { 0, 10, false, milliseconds(300) },
        { 6, 2, false, milliseconds(300) },
        { 7, 2, false, milliseconds(300) },
        { 8, 2, false, milliseconds(300) },
        { 8, 3, true, milliseconds(300) },
        { 3, 8, true, milliseconds(300) },
        { 10, 10, false, milliseconds(300) },
        { 10, 0, false, milliseconds(0) },
        { 8, 2, false, milliseconds(0) },
        { 10, 10, true, milliseconds(0) },
        // The main application held the link the shortest while of all: it loses its place.
        { 0, 9, false, milliseconds(0), milliseconds(30) },
        { 2, 10, true, milliseconds(0), milliseconds(30) },
    };
    const std::string name = "com.example.orders";
    auto host = ServiceHost::make(name);
    host->start();
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::Message()
            << order.before << " before, " << order.after << " after, "
            << (order.othersServe ? "serving" : "never accepting") << ", held " << order.holds.count() << " ms");
        std::vector<std::unique_ptr<Registrant>> others;
        auto registerOthers = [&](int count, std::chrono::milliseconds hold) {
            for (int i = 0; i < count; ++i) {
                others.push_back(std::make_unique<Registrant>(name, order.othersServe));
                ASSERT_TRUE(others.back()->taken);
                std::this_thread::sleep_for(hold);
            }
        };
        registerOthers(order.before, {});
        MainApplication main(name);
        ASSERT_TRUE(registerAndWait(*main.client).value_or(Registration {}).taken());
        std::this_thread::sleep_for(order.holds);
        registerOthers(order.after, order.othersHold);
        const auto gone = std::chrono::steady_clock::now();
        for (auto& other : others)
            other->leave();
        const bool back = spinMainLoopUntil(
            [&] { return main.client->isConnected() && host->remoteClientIdentifier() == "com.muvola.MUV"; }, 2.0);
        EXPECT_TRUE(back) << "not back "
                          << std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count()
                          << " s after the others went";
        if (!back)
            continue;
        // It serves: the link is the main application's indeed.
        platform::test::ReplyBox<double> duration;
        host->remoteClientProxy()->muvRemoteTimelineDurationWithCompletionHandler([&](double s) { duration.set(s); });
        EXPECT_TRUE(spinMainLoopUntil([&] { return duration.has(); }));
        main.leave();
        ASSERT_TRUE(spinMainLoopUntil([&] { return !host->isConnected(); }));
    }
    host->dispose();
}

// A client given the link back is linked before anything else can replace it: a registration that
// comes while the host is still telling of the take-back replaces a started connection, whose peer
// is told why it ends, so the main application waits to be given the link again instead of taking
// the end for a broken link and letting its listener go.
TEST_F(ServiceTest, ALinkGivenBackAndReplacedAtOnceTellsItsClientItWasReplaced)
{
    const std::string name = "com.example.given-back";
    auto host = ServiceHost::make(name);
    host->start();
    auto main = ServiceClient::make("com.muvola.MUV", name, std::make_shared<ScriptedModel>());
    std::atomic<int> mainReplaced { 0 }, mainEnded { 0 };
    main->setReplacementHandler([&] { ++mainReplaced; });
    main->setInvalidationHandler([&] { ++mainEnded; });
    ASSERT_TRUE(registerAndWait(*main).value_or(Registration {}).taken());
    auto second = ServiceClient::make("second", name, std::make_shared<ScriptedModel>());
    ASSERT_TRUE(registerAndWait(*second).value_or(Registration {}).taken());
    ASSERT_TRUE(spinMainLoopUntil([&] { return mainReplaced == 1; }));

    // The host's thread that gives the link back is held where it tells of it.
    auto held = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    const std::string tookBack = "☎️ Client com.muvola.MUV took the link back on " + name;
    const int token = platform::addLogObserver([held, release, tookBack](const platform::LogEntry& entry) {
        if (entry.message != tookBack || held->exchange(true))
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release->load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    });
    second->invalidate();
    ASSERT_TRUE(spinMainLoopUntil([&] { return held->load(); }));
    auto third = ServiceClient::make("third", name, std::make_shared<ScriptedModel>());
    const auto replacedByThird = registerAndWait(*third);
    *release = true;
    platform::removeLogObserver(token);
    ASSERT_TRUE(replacedByThird.value_or(Registration {}).taken());
    EXPECT_TRUE(spinMainLoopUntil([&] { return mainReplaced + mainEnded == 2; }));
    spinMainLoopUntilQueuedWorkRan();
    EXPECT_EQ(mainReplaced, 2);
    EXPECT_EQ(mainEnded, 0);
    EXPECT_TRUE(main->currentListener());
    EXPECT_EQ(host->remoteClientIdentifier(), "third");
    third->invalidate();
    // The main application still listens: it is given the link back.
    EXPECT_TRUE(spinMainLoopUntil([&] { return main->isConnected(); }));
    main->invalidate();
    host->dispose();
}
