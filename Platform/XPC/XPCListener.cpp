#include "Platform/XPC/XPCListener.hpp"

#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/XPC/Detail/XPCIOLoop.hpp"
#include "Platform/XPC/Detail/XPCSocket.hpp"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace platform {

using detail::xpcLogError;

std::shared_ptr<XPCListener> XPCListener::anonymousListener()
{
    auto listener = std::shared_ptr<XPCListener>(new XPCListener);
    listener->m_queue = DispatchQueue::make("com.muvola.xpc.listener");
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        xpcLogError(std::string("XPC: cannot make a listener: ") + std::strerror(errno));
        listener->m_invalidated = true;
        return listener;
    }
    listener->m_connector = std::make_shared<UniqueFd>(fds[0]);
    detail::setNonBlocking(fds[0]);
    listener->m_endpoint = std::make_shared<XPCEndpoint>(UniqueFd(fds[1]));
    return listener;
}

XPCListener::~XPCListener()
{
    std::lock_guard lock(m_mutex);
    if (m_loopId != 0)
        detail::XPCIOLoop::shared().remove(m_loopId, m_connector->get());
}

void XPCListener::setDelegate(std::weak_ptr<XPCListenerDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<XPCListenerDelegate> XPCListener::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void XPCListener::resume()
{
    std::lock_guard lock(m_mutex);
    if (m_resumed || m_invalidated)
        return;
    m_resumed = true;
    std::weak_ptr<XPCListener> weakSelf = shared_from_this();
    m_loopId = detail::XPCIOLoop::shared().add(m_connector->get(), EPOLLIN, [weakSelf](std::uint32_t) {
        if (auto self = weakSelf.lock())
            self->readConnector();
    });
    if (m_loopId == 0) {
        // Nobody would read what comes through the endpoint: the listener is no use, and says so
        // (a registration of it fails and can be tried again with a new one).
        xpcLogError("XPC: a listener cannot be watched, so it is invalidated");
        m_invalidated = true;
        m_delegate.reset();
        m_connector.reset();
    }
}

void XPCListener::invalidate()
{
    std::lock_guard lock(m_mutex);
    if (m_invalidated)
        return;
    m_invalidated = true;
    m_delegate.reset();
    if (m_loopId != 0)
        detail::XPCIOLoop::shared().remove(m_loopId, m_connector->get());
    m_loopId = 0;
    // Closing our end makes every later connection attempt through the endpoint fail at once. A read
    // of it under way on a loop thread holds it open until that read is done.
    m_connector.reset();
}

bool XPCListener::isInvalidated() const
{
    std::lock_guard lock(m_mutex);
    return m_invalidated;
}

// Loop thread: each packet carries one socket of a new connection.
void XPCListener::readConnector()
{
    std::shared_ptr<UniqueFd> connector;
    {
        std::lock_guard lock(m_mutex);
        connector = m_connector;
    }
    if (!connector)
        return;
    for (int round = 0; round < 64; ++round) {
        // A request, and one byte more: a request longer than the longest is cut, and so told apart.
        char request[2 + XPCMessage::maximumReasonLength];
        std::vector<UniqueFd> fds;
        auto received = detail::receiveWithFds(connector->get(), request, sizeof request, MSG_DONTWAIT, 4, fds);
        if (received < 0 && errno == ENOMEM)
            continue; // that request's descriptors are closed: its peer sees its connection end
        if (received <= 0)
            return;
        if (fds.size() != 1) {
            detail::xpcLogPaced(detail::XPCPeerLine::malformedConnectionRequest,
                "XPC: a listener received a malformed connection request; dropped it");
            continue;
        }
        int type = 0;
        socklen_t length = sizeof type;
        if (getsockopt(fds[0].get(), SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
            detail::xpcLogPaced(detail::XPCPeerLine::malformedConnectionRequest,
                "XPC: a listener received something that is not a stream socket; dropped it");
            continue;
        }
        // A connection its maker ended before it started comes with the reason it gave.
        std::optional<std::string> endedWith;
        if (request[0] == XPCConnection::endedRequest) {
            endedWith.emplace(request + 1, static_cast<std::size_t>(received - 1));
            if (endedWith->size() > XPCMessage::maximumReasonLength || !isValidUTF8(*endedWith)) {
                detail::xpcLogPaced(detail::XPCPeerLine::malformedConnectionRequest,
                    "XPC: a listener received an ended connection without a readable reason; dropped it");
                continue;
            }
        }
        if (!detail::checkPeerUser(fds[0].get(), "a connection to a listener"))
            continue;
        auto connection = XPCConnection::accepted(std::move(fds[0]), m_dropLog, std::move(endedWith));
        std::weak_ptr<XPCListener> weakSelf = shared_from_this();
        m_queue->async([weakSelf, connection] {
            auto self = weakSelf.lock();
            auto delegate = self ? self->delegate() : nullptr;
            if (!self || self->isInvalidated() || !delegate || !delegate->shouldAcceptNewConnection(*self, connection))
                connection->invalidate();
        });
    }
}

} // namespace platform
