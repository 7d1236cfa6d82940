#pragma once

#include "ScriptedModel.hpp"

#include "MUVXPC/ServiceClient.hpp"
#include "MUVXPC/ServiceHost.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/OtherBuildRegistration.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// What the cases of the host and the client share: a runtime folder of their own, a host's handlers
// counted, registrations made as a client or by hand.
namespace muvxpctest {

using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;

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
    auto answer = std::make_shared<std::optional<platform::Value>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([answer, done, host, identifier, endpoint = listener.endpoint] {
        *answer = platform::test::registerAsAnotherBuild(
            host, identifier, platform::Value(platform::MachXPCHost::linkVersion), *endpoint);
        *done = true;
    }).detach();
    if (!spinMainLoopUntil([&] { return done->load(); }))
        return std::nullopt;
    return *answer;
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
