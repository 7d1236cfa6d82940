#pragma once

#include "MUVXPC/MUVRemoteModel.hpp"

#include "Platform/Dispatch/Guarded.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/MachXPCService.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MUVXPC {

// The main application's end of the link: registers an anonymous listener with the extension's named
// host and exports its delegate on every connection the host opens. Registration and connection
// callbacks come on the link's queues; every handler runs on the main thread, each in a task of its own,
// in the order of what caused them. Setting `isConnected` runs `connectionHandler` with the value set:
// at a registration's answer (true when taken, else false), when the link ends (false) and when the
// host gives the link back (true). A link that the host hands to a newer registration ends with
// `replacementHandler` instead of `invalidationHandler`: the client was replaced, the link did not
// break. Its listener stays open, so that the host gives the link back once the newer client goes: the
// client is then connected again without registering.
class ServiceClient : public platform::XPCListenerDelegate, public std::enable_shared_from_this<ServiceClient> {
public:
    using Handler = std::function<void()>;
    using ConnectionHandler = std::function<void(bool)>;

    static std::shared_ptr<ServiceClient> make(
        std::string identifier, std::string hostName, std::shared_ptr<MUVRemoteModel> delegate);
    ~ServiceClient() override;

    const std::string& hostName() const { return m_hostName; }
    const std::string& identifier() const { return m_identifier; }
    std::shared_ptr<MUVRemoteModel> delegate() const;
    void setDelegate(std::shared_ptr<MUVRemoteModel> delegate);
    bool isConnected() const;
    Handler interruptionHandler() const;
    void setInterruptionHandler(Handler handler);
    Handler invalidationHandler() const;
    void setInvalidationHandler(Handler handler);
    Handler replacementHandler() const;
    void setReplacementHandler(Handler handler);
    ConnectionHandler connectionHandler() const;
    void setConnectionHandler(ConnectionHandler handler);
    std::shared_ptr<platform::XPCListener> currentListener() const;
    void setCurrentListener(std::shared_ptr<platform::XPCListener> listener);

    // Registers with the host; `completionHandler` runs on the main thread with whether the registration
    // was taken, after `connectionHandler`, except when the client is already connected or has been
    // released. A registration that finds no host (none published, or a socket left by one that died)
    // is said once, as news, until one answers.
    void start(std::function<void(bool taken)> completionHandler = nullptr);
    // As start(), the completion told how the registration ended and why, where it was not taken (a
    // caller waits for a host that is not there quietly, and registers again after a refusal).
    void start(std::function<void(const platform::MachXPCService::Result&)> completionHandler);
    // listener(_:shouldAcceptNewConnection:)
    bool shouldAcceptNewConnection(
        platform::XPCListener& listener, std::shared_ptr<platform::XPCConnection> connection) override;
    void invalidate();

private:
    // Where the client stands; connected only when `linked`.
    enum class State {
        // Not registered, or its connection was interrupted.
        idle,
        // Started; the answer is on its way.
        registering,
        linked,
        // A newer registration took the link: the next connection the host opens gives it back.
        replaced,
        // Invalidated, or the link broke, until the next start: a connection the listener brings in
        // later is refused, and a registration's answer still on its way connects nothing.
        ended,
    };
    ServiceClient(std::string identifier, std::string hostName, std::shared_ptr<MUVRemoteModel> delegate);
    void startRegistration(std::function<void(const platform::MachXPCService::Result&)> completionHandler);
    // Takes a registration's answer into the state; gives whether the client is linked by it.
    bool registrationAnswered(std::uint64_t registration, bool taken);
    void logRegistration(const platform::MachXPCService::Result& result);
    void connectionEnded(const std::shared_ptr<platform::XPCConnection>& connection, bool interrupted);
    // The accepted connections still there, for invalidating; the list is emptied.
    std::vector<std::shared_ptr<platform::XPCConnection>> takeAcceptedLocked();
    // Runs on the main thread `connectionHandler` with `connected`, then `then` (if any), as they are
    // when the task runs.
    void tellOnMain(bool connected, platform::Guarded<Handler> ServiceClient::*then = nullptr);
    void runOnMain(std::function<void(ServiceClient&)> task);

    const std::string m_hostName;
    const std::string m_identifier;
    // Lines the host's end causes at will, by connecting, replacing the client and letting it back: paced.
    platform::PacedLog m_resumedLog;
    platform::PacedLog m_tookBackLog;
    platform::PacedLog m_replacedLog;
    platform::PacedLog m_refusedLog;
    // Whether the latest registration found no host: said once until another outcome.
    bool m_foundNoHost = false;
    mutable std::mutex m_mutex;
    std::shared_ptr<MUVRemoteModel> m_delegate;
    State m_state = State::idle;
    // Counts starts: the answer to an earlier start's registration speaks for nothing.
    std::uint64_t m_registration = 0;
    // The connection that speaks for the client now.
    std::shared_ptr<platform::XPCConnection> m_connection;
    // Every connection the listeners brought in that has not ended, the replaced ones too: a resumed
    // connection answers calls until it is invalidated, so invalidating the client ends them all.
    std::vector<std::weak_ptr<platform::XPCConnection>> m_accepted;
    // Each behind a lock of its own, called after it is let go.
    platform::Guarded<Handler> m_interruptionHandler;
    platform::Guarded<Handler> m_invalidationHandler;
    platform::Guarded<Handler> m_replacementHandler;
    platform::Guarded<ConnectionHandler> m_connectionHandler;
    std::shared_ptr<platform::XPCListener> m_currentListener;
};

} // namespace MUVXPC
