#pragma once

#include "MUVXPC/MUVRemoteModel.hpp"

#include "Platform/Dispatch/Guarded.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCConnection.hpp"

#include <functional>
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
// handlers always run on the main thread, each in a task of its own, read when the task runs.
// A client that a newer registration replaced may keep listening: when the client that replaced it
// goes, the latest such client takes the link back (it does not while the newer one runs). A few are
// kept, the earliest keeping their places, so that the main application that had the link gets it back
// whatever other registrants do; a registration refused never counts among them.
// A client of another build of the link is refused at registration (its messages could not be read)
// and `otherVersionHandler` runs, also on the main thread, with its identifier.
class ServiceHost : public std::enable_shared_from_this<ServiceHost> {
public:
    using Handler = std::function<void()>;
    using OtherVersionHandler = std::function<void(const std::string& identifier)>;

    // What a replaced client's connection is told at its end: a newer registration took the link.
    static constexpr const char* replacedEndReason = "replaced";

    // Publishes the named host that clients register with, throwing platform::Error when it cannot.
    // Tests pass one that stands between the named host and this host, to act while a registration is
    // under way.
    using NamedHostMaker = std::function<std::shared_ptr<platform::MachXPCHost>(
        const std::string& name, platform::MachXPCHost::ConnectionHandler handler)>;

    static std::shared_ptr<ServiceHost> make(
        std::string identifier,
        NamedHostMaker makeNamedHost = [](const std::string& name, platform::MachXPCHost::ConnectionHandler handler) {
            return platform::MachXPCHost::publish(name, std::move(handler));
        });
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
    ServiceHost(std::string identifier, NamedHostMaker makeNamedHost);
    struct Client {
        std::string identifier;
        std::shared_ptr<platform::XPCEndpoint> endpoint;
    };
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
    // Connects to a registering client, or (`endedLink` set) to a replaced one taking the link back
    // from the connection that just ended, unless another client linked meanwhile.
    Linking connectTo(Client client, const std::shared_ptr<platform::XPCConnection>& endedLink);
    void connectionEnded(const std::shared_ptr<platform::XPCConnection>& connection, bool interrupted);
    // Gives the link that `endedLink` held back to `client`, or to the next replaced client when its
    // listener cannot be reached; tried again later when this process is short of descriptors.
    void giveLinkBack(std::optional<Client> client, const std::shared_ptr<platform::XPCConnection>& endedLink);
    // How many descriptors this process must be able to make for a link to be taken.
    static std::size_t descriptorsForALink();
    static constexpr double takeBackRetryInterval = 1;
    // The latest replaced client still listening, taken off the list. Called with m_mutex held.
    std::optional<Client> takeReplacedClientLocked();
    // Adds a replaced client, within the bound. Called with m_mutex held.
    void keepReplacedClientLocked(Client client);
    void runOnMain(platform::Guarded<Handler> ServiceHost::*handler);

    const std::string m_identifier;
    const NamedHostMaker m_makeNamedHost;
    // The lines of registrations: a peer can cause them at will.
    platform::PacedLog m_replacedLog;
    platform::PacedLog m_connectedLog;
    platform::PacedLog m_unreachableLog;
    mutable std::mutex m_mutex;
    std::shared_ptr<MUVRemoteModelProxy> m_remoteClientProxy;
    std::optional<std::string> m_remoteClientIdentifier;
    bool m_isConnected = false;
    std::shared_ptr<platform::MachXPCHost> m_host;
    std::shared_ptr<platform::XPCConnection> m_connection;
    std::shared_ptr<platform::XPCEndpoint> m_connectionEndpoint;
    // Clients that newer registrations replaced, the latest last; a few at most, the earliest kept.
    std::vector<Client> m_replacedClients;
    static constexpr std::size_t maximumReplacedClients = 8;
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
