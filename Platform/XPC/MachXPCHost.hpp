#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/XPC/UniqueFd.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <cerrno>
#include <chrono>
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
// it: the client is told so, and only a registration taken is answered as a success. A handler takes
// one only once its connection to the client stands; one it cannot connect to it refuses with the
// reason, which the client is told, so that it registers again rather than wait for a connection that
// never comes.
// - Registrations wait while the host is suspended (it starts suspended).
// - Only peers of this user are accepted; others are refused and logged.
// - A connection that has not registered may send only a small frame, must send it within the
//   registration time-out (else it is closed and logged), and all such connections together hold at
//   most a small budget of unfinished frames: silent or slow peers cannot lock the host out.
// - What connections in progress hold is bounded, as any process of the user can open the socket at
//   will: at most maximumConnectionsInProgress open (a full host closes the oldest silent connection
//   of the process that holds the most to make room) and as many again closed whose descriptors are
//   not given back yet (past that, accepting waits for them); each reads into a buffer sized to what
//   has arrived. Accepts are taken at most acceptsPerTurn at a time, then behind the link's other
//   ready sockets, on the link's IO threads (no thread of their own); a host out of descriptors
//   pauses accepting for acceptPause seconds rather than try again at once.
// - A registration carries the version of the link its program speaks; one of another version (or
//   none: a build from before versions) is refused with the reason, and the host's owner is told.
// - After `dispose()` returns no handler runs and the name is free again.
class MachXPCHost : public std::enable_shared_from_this<MachXPCHost> {
public:
    // A handler's answer to a registration: taken, or refused with the reason the client is told. Made
    // only by its two makers, so that no refusal goes out without its reason.
    class Answer {
    public:
        static Answer taken() { return Answer(true, {}); }
        // An empty reason is told as "no reason given": the client always hears why.
        static Answer refused(std::string reason)
        {
            return Answer(false, reason.empty() ? std::string("no reason given") : std::move(reason));
        }
        bool isTaken() const { return m_taken; }
        // Why it was refused; empty when taken.
        const std::string& reason() const { return m_reason; }

    private:
        Answer(bool taken, std::string reason)
            : m_taken(taken)
            , m_reason(std::move(reason))
        {
        }
        bool m_taken;
        std::string m_reason;
    };
    using ConnectionHandler
        = std::function<Answer(const std::string& identifier, std::shared_ptr<XPCEndpoint> endpoint)>;
    // Told of a registration refused as it came from a build of another version of the link: a main
    // application and a panel of different builds, one updated while the other ran.
    using OtherVersionHandler = std::function<void(const std::string& identifier)>;

    // The version of the link's messages (the envelope and the registration) that this build speaks.
    // Raised with every change to either: two ends of different versions would otherwise link and then
    // drop every message they exchange.
    static constexpr std::int64_t linkVersion = 1;

    // Publishes `name`, the one way to make a named host. Where the platform's maker gives nothing, this
    // one says why (and logs nothing): it throws platform::Error in the POSIX domain, with nameHeldCode
    // when a live host holds the name, else with the system's reason (not a plain file name, no runtime
    // folder, a read-only or full folder, no descriptor to spare, the link's loop cannot watch the
    // socket). Nothing is published then. A socket left by a host that died is replaced.
    // `registrationTimeout`: how long, in seconds, a connection may stay open without registering.
    static std::shared_ptr<MachXPCHost> initWithName(
        const std::string& name, ConnectionHandler handler, double registrationTimeout = defaultRegistrationTimeout);
    // How long a connection may wait to register, and a registration for the host's answer.
    static constexpr double defaultRegistrationTimeout = 5;
    static constexpr std::size_t maximumConnectionsInProgress = 64;
    static constexpr int acceptsPerTurn = 16;
    static constexpr double acceptPause = 0.1;
    // Connections closed whose descriptors may not be given back yet: past it the host accepts no more
    // until they are, so that peers that connect and hang up at once cannot use up its descriptors.
    static constexpr std::size_t maximumClosing = maximumConnectionsInProgress;
    // The bytes of unfinished registration frames of all connections together: a registration is small,
    // and peers that each send part of one must not hold the host's memory between them.
    static constexpr std::size_t unfinishedRegistrationBytes = 1024 * 1024;
    // What a registration needs this process to make beside its connection: the listener's descriptor
    // and the socket pair its handler connects back with. A connection accepted without room for them
    // is refused with the reason, unread.
    static constexpr std::size_t descriptorsForARegistration = 3;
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

    // Removes the socket of every host of this process still published, for an end that cannot wait for
    // their disposal (the process ends at once after it): no client finds a name that nobody serves.
    // Never another process's socket of the name. Thread-safe; allocates nothing.
    static void removePublishedSockets();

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
    void takeAcceptTurn();
    // Watches the listening socket for its next turn, now or after `delay` seconds. With m_mutex held.
    void armListenerLocked(double delay = 0);
    // Whether the connections closed and not yet let go leave room for another. With m_mutex held.
    bool roomToAcceptLocked();
    // Closes the connections whose time to register has passed, and waits for the next such time.
    void closeLate();
    void scheduleCloseLateLocked(std::chrono::steady_clock::time_point when);
    void handleRegistrationFrame(
        const std::shared_ptr<detail::XPCChannel>& channel, const Data& payload, std::vector<UniqueFd> fds);
    void deliverPending();
    void forgetChannel(const std::shared_ptr<detail::XPCChannel>& channel);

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
        // When it is closed if still open; none once its registration waited for a suspended host.
        std::optional<std::chrono::steady_clock::time_point> deadline;
    };
    // Makes room for one more connection: closes the oldest silent one of the process that holds
    // the most. Called with m_mutex held; returns the channel to close once it is released.
    std::shared_ptr<detail::XPCChannel> evictSilentClientLocked();

    std::map<std::shared_ptr<detail::XPCChannel>, Client> m_clients;
    // Connections closed whose channels may still hold their descriptors.
    std::vector<std::weak_ptr<detail::XPCChannel>> m_closing;
    bool m_closeLateScheduled = false;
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
        noDescriptor,
        shortOfDescriptors,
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

} // namespace platform
