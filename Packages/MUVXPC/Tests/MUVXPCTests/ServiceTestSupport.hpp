#pragma once

#include "ScriptedModel.hpp"

#include "MUVXPC/ServiceClient.hpp"
#include "MUVXPC/ServiceHost.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Testing/CaseObjects.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/OtherBuildRegistration.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What the cases of the host and the client share: a runtime folder of their own, hosts and clients
// that end with the case, a host's handlers counted, registrations made as a client or by hand.
namespace muvxpctest {

using platform::test::caseObjects;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;

// Hosts, clients and the link's objects a case makes by hand: the case waits, as it ends, until each
// has ended (ServiceTest). What the case did not end (it stopped at a failed assertion) is ended then:
// a client is let go by its owner without its handlers, which may refer to the case's stack.
inline std::shared_ptr<ServiceHost> makeHost(const std::string& name)
{
    return caseObjects().keep(ServiceHost::make(name), "host " + name, std::function([](ServiceHost& host) {
        if (host.host())
            host.dispose();
    }));
}

inline std::shared_ptr<ServiceClient> makeClient(
    const std::string& identifier, const std::string& hostName, std::shared_ptr<MUVRemoteModel> delegate)
{
    return caseObjects().keep(ServiceClient::make(identifier, hostName, std::move(delegate)),
        "client " + identifier + " of " + hostName, std::function([](ServiceClient& client) {
            client.setConnectionHandler(nullptr);
            client.setInterruptionHandler(nullptr);
            client.setInvalidationHandler(nullptr);
            client.setReplacementHandler(nullptr);
            client.setUnplacedHandler(nullptr);
            client.invalidate();
        }));
}

inline std::shared_ptr<platform::MachXPCHost> keepNamedHost(std::shared_ptr<platform::MachXPCHost> named)
{
    const std::string label = named ? "named host " + named->name() : "named host";
    return caseObjects().keep(
        std::move(named), label, std::function([](platform::MachXPCHost& host) { host.dispose(); }));
}

inline std::shared_ptr<platform::XPCListener> makeListener()
{
    return caseObjects().keep(platform::XPCListener::anonymousListener(), "listener",
        std::function([](platform::XPCListener& listener) { listener.invalidate(); }));
}

inline std::shared_ptr<platform::XPCConnection> makeConnection(std::shared_ptr<platform::XPCEndpoint> endpoint)
{
    return caseObjects().keep(platform::XPCConnection::make(std::move(endpoint)), "connection",
        std::function([](platform::XPCConnection& connection) { connection.invalidate(); }));
}

inline void useTemporaryRuntimeFolder()
{
    static bool done = [] {
        char pattern[] = "/tmp/muvxpc-tests-XXXXXX";
        setenv("XDG_RUNTIME_DIR", mkdtemp(pattern), 1);
        return true;
    }();
    (void)done;
}

inline std::size_t count(const LogCapture& log, const std::string& message)
{
    auto messages = log.messages();
    return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), message));
}

struct Counters {
    std::atomic<int> connected { 0 }, interrupted { 0 }, invalidated { 0 };
    std::atomic<bool> offMain { false };
};

inline std::shared_ptr<Counters> watch(const std::shared_ptr<ServiceHost>& host)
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

// Publishes named hosts as the host does, each ending with the case.
class KeptNamedHosts : public ServiceHost::NamedHostMaker {
public:
    using Handler = platform::MachXPCHost::ConnectionHandler;
    std::shared_ptr<platform::MachXPCHost> publish(const std::string& name, Handler handler) override
    {
        return keepNamedHost(NamedHostMaker::publish(name, std::move(handler)));
    }
};

// Publishes named hosts whose registrations pass through `wrap` on their way to the host.
class NamedHostsThrough : public KeptNamedHosts {
public:
    explicit NamedHostsThrough(std::function<Handler(Handler)> wrap)
        : m_wrap(std::move(wrap))
    {
    }
    std::shared_ptr<platform::MachXPCHost> publish(const std::string& name, Handler handler) override
    {
        return KeptNamedHosts::publish(name, m_wrap(std::move(handler)));
    }

private:
    std::function<Handler(Handler)> m_wrap;
};

// A client's connection ends on its queue, whose handler holds the client while it runs: released
// there past the case, the client would run the case's handlers and write its last line in the next
// case. Each case waits for its hosts and clients to end (CaseObjectsTest).
class ServiceTest : public platform::test::CaseObjectsTest {
protected:
    void SetUp() override { useTemporaryRuntimeFolder(); }
    // Tests read each registration's line; their pace is the named host's tests' concern.
    platform::test::ScopedBackend<platform::test::HastyPacing> hastyPacing {
        std::make_shared<platform::test::HastyPacing>()
    };
    platform::test::ScopedBackend<KeptNamedHosts> keptNamedHosts { std::make_shared<KeptNamedHosts>() };
};

// The host's clock of how long each client held the link, standing still until the case moves it on:
// who gives way then does not hang on how fast the machine runs.
struct HeldHoldClock : ServiceHost::HoldClock {
    ReplacedClients::Clock::time_point now() const override
    {
        return ReplacedClients::Clock::time_point(ReplacedClients::Clock::duration(ticks.load()));
    }
    void advance(ReplacedClients::Clock::duration by) { ticks += by.count(); }
    std::atomic<ReplacedClients::Clock::duration::rep> ticks { 0 };
};

using Registration = platform::MachXPCService::Result;

inline std::optional<Registration> registerAndWait(ServiceClient& client)
{
    auto answer = std::make_shared<std::optional<Registration>>();
    client.start([answer](const Registration& result) { *answer = result; });
    if (!spinMainLoopUntil([&] { return answer->has_value(); }))
        return std::nullopt;
    return *answer;
}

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
inline std::optional<platform::Value> registerRaw(
    const std::string& host, const RawListener& listener, std::string identifier = "com.muvola.MUV")
{
    std::optional<platform::Value> answer;
    std::atomic<bool> done { false };
    // Joined, so that nothing of it (the endpoint it holds) outlives the call; its wait for the answer
    // is bounded by the registration's time-out.
    std::thread registrant([&] {
        answer = platform::test::registerAsAnotherBuild(
            host, identifier, platform::Value(platform::MachXPCHost::linkVersion), *listener.endpoint);
        done = true;
    });
    const bool answered = spinMainLoopUntil([&] { return done.load(); });
    registrant.join();
    if (!answered)
        return std::nullopt;
    return answer;
}

inline bool takenIn(const std::optional<platform::Value>& answer)
{
    auto* result = answer ? answer->find("result") : nullptr;
    return result && result->boolValue().value_or(false);
}

inline std::string reasonIn(const std::optional<platform::Value>& answer)
{
    auto* reason = answer ? answer->find("reason") : nullptr;
    return reason && reason->stringValue() ? *reason->stringValue() : std::string();
}

} // namespace muvxpctest
