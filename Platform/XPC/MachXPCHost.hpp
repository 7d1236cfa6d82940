#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/XPC/UniqueFd.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace detail {
    class XPCChannel;
    struct XPCUnfinishedFrameBudget;
}

// A host published under a name in the user's runtime folder. Clients register an anonymous
// listener's endpoint with it (MachXPCService); the host's handler then receives the client's
// identifier and endpoint, once per registration, on the host's own queue, and says whether it took
// it: the client is told so, and only a registration taken is answered as a success.
// - Registrations wait while the host is suspended (it starts suspended).
// - Only peers of this user are accepted; others are refused and logged.
// - A connection that has not registered may send only a small frame, must send it within the
//   registration time-out (else it is closed and logged), and all such connections together hold at
//   most a small budget of unfinished frames: silent or slow peers cannot lock the host out.
// - A registration carries the version of the link its program speaks; one of another version (or
//   none: a build from before versions) is refused with the reason, and the host's owner is told.
// - After `dispose()` returns no handler runs and the name is free again.
class MachXPCHost : public std::enable_shared_from_this<MachXPCHost> {
public:
    using ConnectionHandler = std::function<bool(const std::string& identifier, std::shared_ptr<XPCEndpoint> endpoint)>;
    // Told of a registration refused as it came from a build of another version of the link: a main
    // application and a panel of different builds, one updated while the other ran.
    using OtherVersionHandler = std::function<void(const std::string& identifier)>;

    // The version of the link's messages (the envelope and the registration) that this build speaks.
    // Raised with every change to either: two ends of different versions would otherwise link and then
    // drop every message they exchange.
    static constexpr std::int64_t linkVersion = 1;

    // Publishes `name`. Gives nothing, logging why, when the name is not a plain file name, no runtime
    // folder can be had, a live host holds the name or the link's loop cannot watch the socket. A
    // socket left by a host that died is replaced.
    static std::shared_ptr<MachXPCHost> initWithName(const std::string& name, ConnectionHandler handler);
    // The same, telling the caller why it cannot (and logging nothing): throws platform::Error in the
    // POSIX domain, with nameHeldCode when a live host holds the name, else with the system's reason
    // (a read-only or full folder, no descriptor to spare). Nothing is published then.
    // `registrationTimeout`: how long, in seconds, a connection may stay open without registering.
    static std::shared_ptr<MachXPCHost> publish(
        const std::string& name, ConnectionHandler handler, double registrationTimeout = defaultRegistrationTimeout);
    // How long a connection may wait to register, and a registration for the host's answer.
    static constexpr double defaultRegistrationTimeout = 5;
    static constexpr int nameHeldCode = EADDRINUSE;
    ~MachXPCHost();

    // Runs on the host's queue, while the host is resumed (a refusal while it is suspended waits), for
    // the latest refusal not yet told.
    void setOtherVersionHandler(OtherVersionHandler handler);

    void resume();
    void suspend();
    void dispose();

    const std::string& name() const { return m_name; }
    std::string debugDescription() const;

    // Path of the socket a host of `name` listens on. Throws platform::Error without a runtime folder.
    static std::filesystem::path socketPath(const std::string& name);
    static bool isValidName(const std::string& name);

private:
    struct Registration {
        std::string identifier;
        std::shared_ptr<XPCEndpoint> endpoint;
        std::shared_ptr<detail::XPCChannel> channel;
    };

    MachXPCHost(std::string name, ConnectionHandler handler, double registrationTimeout);
    void acceptClients();
    void handleRegistrationFrame(
        const std::shared_ptr<detail::XPCChannel>& channel, const Data& payload, std::vector<UniqueFd> fds);
    void deliverPending();
    void forgetChannel(const std::shared_ptr<detail::XPCChannel>& channel);
    void closeIfStillOpen(const std::shared_ptr<detail::XPCChannel>& channel);

    std::string m_name;
    std::filesystem::path m_path;
    std::shared_ptr<DispatchQueue> m_queue;
    double m_registrationTimeout;

    mutable std::mutex m_mutex;
    ConnectionHandler m_handler;
    UniqueFd m_lock;
    UniqueFd m_socket;
    std::uint64_t m_loopId = 0;
    // An open registration connection: the process at its other end, when it was accepted, and
    // whether it has sent its registration.
    struct Client {
        pid_t process = 0;
        std::uint64_t accepted = 0;
        bool registered = false;
    };
    // Makes room for one more connection: closes the oldest silent one of the process that holds
    // the most. Called with m_mutex held; returns the channel to close once it is released.
    std::shared_ptr<detail::XPCChannel> evictSilentClientLocked();

    std::map<std::shared_ptr<detail::XPCChannel>, Client> m_clients;
    std::uint64_t m_acceptedCount = 0;
    // The host's lines that a peer can cause at will by connecting: each kind paced.
    enum class Line {
        notAList,
        notARegistration,
        noEndpoint,
        notAListener,
        otherVersion,
        outOfMemory,
        late,
        full,
        eviction,
        count_
    };
    void log(Line kind, std::string line);
    std::vector<PacedLog> m_lines;
    // Shared by the connections made from the endpoints it receives: a peer that registers again and
    // again has its drops paced across them.
    const std::shared_ptr<std::vector<PacedLog>> m_connectionDropLog = XPCConnection::makeDropLog();
    std::shared_ptr<detail::XPCUnfinishedFrameBudget> m_unfinishedFrames;
    std::deque<Registration> m_pending;
    OtherVersionHandler m_otherVersionHandler;
    // The latest registration refused for its version and not yet told to the owner.
    std::optional<std::string> m_otherVersionRefused;
    bool m_resumed = false;
    bool m_disposed = false;
    // Held while the handler runs, so that dispose() can wait for a running handler.
    std::recursive_mutex m_handlerMutex;
};

// Registers listeners with named hosts.
class MachXPCService {
public:
    // Registers `listener`'s endpoint under `identifier` with the host named `hostName`. The completion
    // runs once, on a queue of the service, with whether the host took the registration; an answer
    // is waited for MachXPCHost::defaultRegistrationTimeout.
    static void registerListener(std::shared_ptr<XPCListener> listener, const std::string& identifier,
        const std::string& hostName, std::function<void(bool)> completionHandler);
};

} // namespace platform
