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
// callbacks run on the link's queues; the completion, interruption and invalidation handlers run on the
// main thread, each in a task of its own. A registration's answer is told once, through the completion
// of its `start`; `connectionHandler` runs at once on the link's thread when the link itself changes
// `isConnected`: with false when its connection ends, with true when the host gives the link back. A
// link that the host hands to a newer registration ends with `replacementHandler` instead of
// `invalidationHandler`: the client was replaced, the link did not break. Its listener stays open, so
// that the host gives the link back once the newer client goes: the client is then connected again
// without registering.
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

    // Registers with the host; `completionHandler` runs on the main thread with how the registration
    // ended (a caller waits for a host that is not there quietly, and registers again after a refusal),
    // except when the client is already connected or has been released. A registration that finds no
    // host (none published, or a socket left by one that died) is said once, as news, until one answers.
    void start(std::function<void(const platform::MachXPCService::Result&)> completionHandler = nullptr);
    // listener(_:shouldAcceptNewConnection:)
    bool shouldAcceptNewConnection(
        platform::XPCListener& listener, std::shared_ptr<platform::XPCConnection> connection) override;
    void invalidate();

private:
    ServiceClient(std::string identifier, std::string hostName, std::shared_ptr<MUVRemoteModel> delegate);
    // Sets the connected state from a registration's answer; gives what it set.
    bool registrationAnswered(std::uint64_t registration, bool taken);
    void logRegistration(const platform::MachXPCService::Result& result);
    void connectionEnded(const std::shared_ptr<platform::XPCConnection>& connection, bool interrupted);
    // The accepted connections still there, for invalidating; the list is emptied.
    std::vector<std::shared_ptr<platform::XPCConnection>> takeAcceptedLocked();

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
    bool m_isConnected = false;
    std::shared_ptr<platform::XPCConnection> m_connection;
    // Every connection the listeners brought in that has not ended, the replaced ones too: a resumed
    // connection answers calls until it is invalidated, so invalidating the client ends them all.
    std::vector<std::weak_ptr<platform::XPCConnection>> m_accepted;
    // Set by invalidate, or the link's end, until the next start: a connection the listener brings in
    // later is refused, and a registration's answer still on its way connects nothing.
    bool m_invalidated = false;
    // Replaced: the next connection the host opens gives the link back.
    bool m_standingBy = false;
    // Counts starts: the answer to an earlier start's registration speaks for nothing.
    std::uint64_t m_registration = 0;
    // Each behind a lock of its own, called after it is let go.
    platform::Guarded<Handler> m_interruptionHandler;
    platform::Guarded<Handler> m_invalidationHandler;
    platform::Guarded<Handler> m_replacementHandler;
    platform::Guarded<ConnectionHandler> m_connectionHandler;
    std::shared_ptr<platform::XPCListener> m_currentListener;
};

} // namespace MUVXPC
