#pragma once

#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/ReplacedClients.hpp"

#include "Platform/Dispatch/Guarded.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Log/InstalledBackend.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCConnection.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MUVXPC {

// The extension's end of the link: publishes a named host, connects back to each client that registers
// and keeps a proxy of the object the client exports. Owner calls (start, dispose, handler setters) come
// from the main thread; the named host and the connection call in on their own queues; the three
// handlers always run on the main thread, each in a task of its own, read when the task runs, posted
// with the change they report (a link's connectionHandler before the link can end), so that they run
// in the order of the changes and the last one run tells the state that holds.
// A client that a newer registration replaced may keep listening: when the client that replaced it
// goes, the latest such client takes the link back (it does not while the newer one runs). A few are
// kept; who gives way past them is ReplacedClients' rule (ReplacedClients.hpp), timed by HoldClock. A
// client that gives way is told so (unplacedEndReason), and registers again: by the end of its link where it
// gives way as it is replaced, else by a connection handed to its listener already ended, after its
// link's end was sent. Every kept client is told so too when the host ends (invalidate(), dispose()).
// A registration refused never counts among them.
// A client of another build of the link is refused at registration (its messages could not be read)
// and `otherVersionHandler` runs, also on the main thread, with its identifier.
class ServiceHost : public std::enable_shared_from_this<ServiceHost> {
public:
    using Handler = std::function<void()>;
    using OtherVersionHandler = std::function<void(const std::string& identifier)>;

    // Publishes the named hosts that clients register with (MachXPCHost::initWithName); tests install one
    // of their own to act while a registration is under way.
    class NamedHostMaker : public platform::InstalledBackend<NamedHostMaker> {
    public:
        virtual ~NamedHostMaker() = default;
        // Throws platform::Error when it cannot.
        virtual std::shared_ptr<platform::MachXPCHost> publish(
            const std::string& name, platform::MachXPCHost::ConnectionHandler handler);
        static std::shared_ptr<NamedHostMaker> makeDefault();
    };

    // How long each client held the link is read on this clock; tests install one of their own, so that
    // who gives way does not hang on how fast the machine runs.
    class HoldClock : public platform::InstalledBackend<HoldClock> {
    public:
        virtual ~HoldClock() = default;
        virtual ReplacedClients::Clock::time_point now() const { return ReplacedClients::Clock::now(); }
        static std::shared_ptr<HoldClock> makeDefault() { return std::make_shared<HoldClock>(); }
    };

    static std::shared_ptr<ServiceHost> make(std::string identifier);
    ~ServiceHost();

    const std::string& identifier() const { return m_identifier; }
    // The linked client's object, as the link calls it (with the calls a sender may give up or forget).
    std::shared_ptr<MUVRemoteModelProxy> remoteClientProxy() const;
    std::optional<std::string> remoteClientIdentifier() const;
    bool isConnected() const;
    std::shared_ptr<platform::MachXPCHost> host() const;
    std::shared_ptr<platform::XPCConnection> connection() const;
    bool isResumed() const;

    Handler connectionHandler() const;
    void setConnectionHandler(Handler handler);
    Handler interruptionHandler() const;
    void setInterruptionHandler(Handler handler);
    Handler invalidationHandler() const;
    void setInvalidationHandler(Handler handler);
    OtherVersionHandler otherVersionHandler() const;
    void setOtherVersionHandler(OtherVersionHandler handler);

    // Publishes and resumes the named host. Throws platform::Error ("MUVXPC", 1) when it cannot be made;
    // its failure reason says why (shortly, without a path: the file concerned, where there is one, is
    // its NSFilePathErrorKey), and isNameHeld() tells whether another host holds the name.
    void start();
    static bool isNameHeld(const platform::Error& startError);
    // The named host's callback, on its queue: whether the registration was taken, which it is only
    // once the client's listener has the connection, before anything of the live link changes (a host
    // being disposed takes none; one that cannot connect says why, the live link untouched).
    platform::MachXPCHost::Answer connectToClient(
        const std::string& identifier, std::shared_ptr<platform::XPCEndpoint> endpoint);
    void resume();
    void suspend();
    void invalidate();
    void dispose();

private:
    explicit ServiceHost(std::string identifier);
    using Client = ReplacedClients::Client;
    enum class Outcome {
        linked,
        // The host is going away, or (a client taking the link back) another linked meanwhile.
        notTaken,
        // The client's listener is gone or takes no more.
        listenerUnreachable,
        // This process cannot make what the link needs (descriptors).
        hostShort,
    };
    struct Linking {
        Outcome outcome;
        platform::MachXPCHost::Answer answer;
    };
    // A connection to a client's listener, made but not yet handed over.
    struct Prepared {
        std::shared_ptr<platform::XPCConnection> connection;
        std::shared_ptr<MUVRemoteModelProxy> proxy;
        // Why this process cannot make the link, when it cannot.
        std::optional<std::string> hostShort;
    };
    // What taking the link changed, for telling once the lock is let go.
    struct Taken {
        Outcome outcome = Outcome::linked;
        std::optional<std::string> unreachable;
        std::shared_ptr<platform::XPCConnection> replaced;
        std::optional<std::string> replacedIdentifier;
        // Whether the replaced link was still live: one that had ended (its client gone, as when the
        // main application restarts) was not replaced by anyone.
        bool replacedLive = false;
        // Whether its client gave way at once: its link's end tells it so.
        bool replacedUnplaced = false;
        // Replaced clients that lost their places to take the link back.
        std::vector<Client> unplaced;
    };
    // Connects to a registering client, or (`endedLink` set) to a replaced one taking the link back
    // from the connection that just ended, unless another client linked meanwhile.
    Linking connectTo(Client client, const std::shared_ptr<platform::XPCConnection>& endedLink);
    Prepared prepareConnection(const Client& client);
    // Hands the connection to the client's listener and, when it has it, makes it the live link, posts
    // connectionHandler and starts it, all before the lock is let go: nothing can replace a link whose
    // peer holds it before it can tell that peer why it ends, and the link's end is posted after its
    // connectionHandler. Called with m_mutex held.
    Taken takeLinkLocked(
        const Client& client, Prepared& prepared, const std::shared_ptr<platform::XPCConnection>& endedLink);
    Linking refused(const Client& client, Outcome outcome, Prepared& prepared, const Taken& taken);
    void announceLink(const Client& client, const Taken& taken, bool takingBack);
    void connectionEnded(const std::shared_ptr<platform::XPCConnection>& connection, bool interrupted);
    // Gives the link that `endedLink` held back to `client`, or to the next replaced client when its
    // listener cannot be reached; tried again later when this process is short of descriptors.
    void giveLinkBack(std::optional<Client> client, const std::shared_ptr<platform::XPCConnection>& endedLink);
    // How many descriptors this process must be able to make for a link to be taken.
    static std::size_t descriptorsForALink();
    static constexpr double takeBackRetryInterval = 1;
    // Tells replaced clients that lost their places, or that the host ends, so that none waits for good
    // to be given the link.
    void tellUnplaced(std::vector<Client> clients, bool hostEnds = false);
    void runOnMain(platform::Guarded<Handler> ServiceHost::*handler);

    const std::string m_identifier;
    // The lines of registrations: a peer can cause them at will.
    platform::PacedLog m_replacedLog;
    platform::PacedLog m_connectedLog;
    platform::PacedLog m_unreachableLog;
    platform::PacedLog m_unplacedLog;
    mutable std::mutex m_mutex;
    std::shared_ptr<MUVRemoteModelProxy> m_remoteClientProxy;
    std::optional<std::string> m_remoteClientIdentifier;
    bool m_isConnected = false;
    std::shared_ptr<platform::MachXPCHost> m_host;
    std::shared_ptr<platform::XPCConnection> m_connection;
    std::shared_ptr<platform::XPCEndpoint> m_connectionEndpoint;
    // The replaced clients kept to give the link back, and what each client held.
    ReplacedClients m_replaced { [](const Client& client) { return client.endpoint->listenerIsGone(); } };
    // Each behind a lock of its own, called after it is let go.
    platform::Guarded<Handler> m_connectionHandler;
    platform::Guarded<Handler> m_interruptionHandler;
    platform::Guarded<Handler> m_invalidationHandler;
    platform::Guarded<OtherVersionHandler> m_otherVersionHandler;
    bool m_isResumed = false;
    // From dispose() until a new named host is made: registrations still arriving are refused.
    bool m_isDisposing = false;
};

} // namespace MUVXPC
