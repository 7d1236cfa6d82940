#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"

#include <memory>
#include <mutex>

namespace platform {

class XPCListener;

// Decides about each connection a listener receives; it must resume a connection it accepts.
class XPCListenerDelegate {
public:
    virtual ~XPCListenerDelegate() = default;
    virtual bool shouldAcceptNewConnection(XPCListener& listener, std::shared_ptr<XPCConnection> connection) = 0;
};

// Receives connections made from its endpoint. An anonymous listener has no name: only holders of its
// endpoint reach it. Connections from a peer of another user are refused and logged.
class XPCListener : public std::enable_shared_from_this<XPCListener> {
public:
    static std::shared_ptr<XPCListener> anonymousListener();
    ~XPCListener();

    std::shared_ptr<XPCEndpoint> endpoint() const { return m_endpoint; }

    // The delegate is held weakly, as the platform's listeners do.
    void setDelegate(std::weak_ptr<XPCListenerDelegate> delegate);
    std::shared_ptr<XPCListenerDelegate> delegate() const;

    // Connections are delivered, on the listener's queue, once resumed. A listener that the link's loop
    // cannot watch is invalidated then, with the reason logged.
    void resume();
    void invalidate();
    bool isInvalidated() const;

private:
    XPCListener() = default;
    void readConnector();

    std::shared_ptr<DispatchQueue> m_queue;
    // Shared with a read under way, so that invalidating never closes it under that read.
    std::shared_ptr<UniqueFd> m_connector;
    std::shared_ptr<XPCEndpoint> m_endpoint;
    mutable std::mutex m_mutex;
    std::weak_ptr<XPCListenerDelegate> m_delegate;
    // Shared by the connections it receives: a peer's drops are paced across them.
    const std::shared_ptr<std::vector<PacedLog>> m_dropLog = XPCConnection::makeDropLog();
    std::uint64_t m_loopId = 0;
    bool m_resumed = false;
    bool m_invalidated = false;
};

} // namespace platform
