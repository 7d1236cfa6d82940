#pragma once

#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCListener.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace bench {

// A connection in this process to a listener of its own, whose accepted connections export `object`
// under `interface`; the caller's side calls through `proxy`. Every connection, the caller's and the
// accepted ones, is invalidated before the listener when the link goes.
class LocalLink {
public:
    LocalLink(
        std::shared_ptr<const platform::XPCInterface> interface, std::shared_ptr<platform::XPCExportedObject> object)
        : m_acceptor(std::make_shared<Acceptor>(interface, std::move(object)))
    {
        m_listener->setDelegate(m_acceptor);
        m_listener->resume();
        m_connection = platform::XPCConnection::make(m_listener->endpoint());
        m_connection->setRemoteObjectInterface(std::move(interface));
        m_connection->resume();
        proxy = m_connection->remoteObjectProxy();
    }
    ~LocalLink()
    {
        m_connection->invalidate();
        {
            std::lock_guard lock(m_acceptor->mutex);
            for (auto& accepted : m_acceptor->connections)
                accepted->invalidate();
        }
        m_listener->invalidate();
    }
    LocalLink(const LocalLink&) = delete;
    LocalLink& operator=(const LocalLink&) = delete;

    std::shared_ptr<platform::XPCProxy> proxy;
    platform::XPCListener& listener() const { return *m_listener; }

private:
    // Accepts on the listener's thread; the link's owner reads the accepted connections at its end.
    struct Acceptor : platform::XPCListenerDelegate {
        Acceptor(std::shared_ptr<const platform::XPCInterface> interface,
            std::shared_ptr<platform::XPCExportedObject> object)
            : interface(std::move(interface))
            , object(std::move(object))
        {
        }
        bool shouldAcceptNewConnection(
            platform::XPCListener&, std::shared_ptr<platform::XPCConnection> connection) override
        {
            connection->setExportedInterface(interface);
            connection->setExportedObject(object);
            connection->resume();
            std::lock_guard lock(mutex);
            connections.push_back(connection);
            return true;
        }
        std::shared_ptr<const platform::XPCInterface> interface;
        std::shared_ptr<platform::XPCExportedObject> object;
        std::mutex mutex;
        std::vector<std::shared_ptr<platform::XPCConnection>> connections;
    };

    std::shared_ptr<Acceptor> m_acceptor;
    std::shared_ptr<platform::XPCListener> m_listener = platform::XPCListener::anonymousListener();
    std::shared_ptr<platform::XPCConnection> m_connection;
};

} // namespace bench
