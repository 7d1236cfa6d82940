// What a connection is, from its making to its end: its channel opened, started and ended, its
// handlers and exported object set, and the drops it logs. Its calls are in XPCConnectionCalls.cpp,
// the thread that waits for a reply in XPCConnectionWait.cpp.
#include "Platform/XPC/XPCConnection.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/XPC/Detail/XPCChannel.hpp"
#include "Platform/XPC/Detail/XPCSocket.hpp"

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

using detail::XPCChannel;
using detail::xpcLogError;

namespace {

    std::atomic<std::uint64_t> g_connectionCount { 0 };

    std::string makeLabel(const char* kind)
    {
        return std::string("com.muvola.xpc.connection.") + kind + "." + std::to_string(++g_connectionCount);
    }

    // Hands our end of a new socket pair to the listener behind a connector, in one request.
    bool sendToConnector(int connector, int fd, std::string packet)
    {
        iovec vector { packet.data(), packet.size() };
        return detail::sendWithFd(connector, &vector, 1, fd, MSG_NOSIGNAL | MSG_DONTWAIT)
            == static_cast<ssize_t>(packet.size());
    }

} // namespace

std::shared_ptr<XPCConnection> XPCConnection::make(std::shared_ptr<XPCEndpoint> endpoint)
{
    auto dropLog = endpoint ? endpoint->dropLog() : nullptr;
    auto connection
        = std::shared_ptr<XPCConnection>(new XPCConnection(std::move(endpoint), makeLabel("out"), std::move(dropLog)));
    std::lock_guard lock(connection->m_mutex);
    connection->openChannelLocked();
    return connection;
}

std::shared_ptr<XPCConnection> XPCConnection::accepted(
    UniqueFd socket, std::shared_ptr<std::vector<PacedLog>> dropLog, std::optional<std::string> peerEndReason)
{
    auto connection = std::shared_ptr<XPCConnection>(new XPCConnection(nullptr, makeLabel("in"), std::move(dropLog)));
    connection->m_channel = XPCChannel::makeForMessages(std::move(socket), connection->m_label);
    connection->m_generation = 1;
    connection->m_peerEndReason = std::move(peerEndReason);
    return connection;
}

XPCConnection::XPCConnection(
    std::shared_ptr<XPCEndpoint> endpoint, std::string label, std::shared_ptr<std::vector<PacedLog>> dropLog)
    : m_queue(DispatchQueue::make(label))
    , m_label(std::move(label))
    , m_endpoint(std::move(endpoint))
    , m_dropLog(dropLog ? dropLog : makeDropLog())
    , m_dropLogShared(dropLog != nullptr)
{
}

std::shared_ptr<std::vector<PacedLog>> XPCConnection::makeDropLog()
{
    return std::make_shared<std::vector<PacedLog>>(
        PacedLog::several(static_cast<std::size_t>(Dropped::count_), xpcLogError));
}

XPCConnection::~XPCConnection()
{
    // Only a connection that never started, or whose channel ended, can get here.
    if (m_channel)
        m_channel->close();
}

void XPCConnection::logDropped(Dropped kind, std::string line)
{
    (*m_dropLog)[static_cast<std::size_t>(kind)].write(std::move(line));
}

void XPCConnection::flushDropLog()
{
    // A shared log is not: a peer that ends connection after connection would have each end write.
    if (m_dropLogShared)
        return;
    // A line that cannot be made for want of memory is left: the end that flushes goes on to tell the
    // owner.
    for (auto& log : *m_dropLog)
        ranWithinMemory([&] { log.flush(); });
}

bool XPCConnection::openChannelLocked()
{
    int fds[2];
    ++m_generation;
    if (!m_endpoint || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        const std::string why = m_endpoint ? std::strerror(errno) : "no endpoint";
        m_unreachableReason = "cannot make a socket: " + why;
        // Paced: a process out of descriptors is asked again and again, by a peer's retries too.
        detail::xpcLogPaced(
            detail::XPCPeerLine::cannotMakeSocket, "XPC: cannot make a socket for " + m_label + ": " + why);
        m_channel.reset();
        return false;
    }
    m_unreachableReason.reset();
    m_channel = XPCChannel::makeForMessages(UniqueFd(fds[0]), m_label);
    m_pendingPeerEnd = UniqueFd(fds[1]);
    return true;
}

void XPCConnection::startChannelLocked()
{
    auto self = shared_from_this();
    auto generation = m_generation;
    if (!m_channel) {
        m_queue->async([self, generation] { self->handleChannelEnd(generation); });
        return;
    }
    m_channel->start({
        [self, generation](Data payload, std::vector<UniqueFd> fds, const XPCChannel::Serving& serving) {
            if (!fds.empty())
                self->logDropped(Dropped::descriptors,
                    "XPC: " + self->m_label + " received descriptors it does not use; closed them");
            self->handleFrame(std::move(payload), generation, serving);
        },
        [self, generation](XPCChannel::EndReason) {
            self->m_queue->async([self, generation] { self->handleChannelEnd(generation); });
        },
    });
    // Started first, so that a failure here ends the channel through its handlers.
    if (!handOverPeerEndLocked(nullptr))
        m_channel->close();
}

void XPCConnection::setExportedInterface(std::shared_ptr<const XPCInterface> interface)
{
    std::lock_guard lock(m_mutex);
    m_exportedInterface = std::move(interface);
}

std::shared_ptr<const XPCInterface> XPCConnection::exportedInterface() const
{
    std::lock_guard lock(m_mutex);
    return m_exportedInterface;
}

void XPCConnection::setExportedObject(std::shared_ptr<XPCExportedObject> object)
{
    std::lock_guard lock(m_mutex);
    if (!m_invalidated)
        m_exportedObject = std::move(object);
}

void XPCConnection::setRemoteObjectInterface(std::shared_ptr<const XPCInterface> interface)
{
    std::lock_guard lock(m_mutex);
    m_remoteInterface = std::move(interface);
}

std::shared_ptr<const XPCInterface> XPCConnection::remoteObjectInterface() const
{
    std::lock_guard lock(m_mutex);
    return m_remoteInterface;
}

std::shared_ptr<XPCProxy> XPCConnection::remoteObjectProxy()
{
    auto interface = remoteObjectInterface();
    if (!interface)
        return nullptr;
    return std::make_shared<XPCProxy>(shared_from_this(), std::move(interface));
}

void XPCConnection::setInterruptionHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    if (!m_invalidated)
        m_interruptionHandler = std::move(handler);
}

void XPCConnection::setInvalidationHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    if (!m_invalidated)
        m_invalidationHandler = std::move(handler);
}

void XPCConnection::resume()
{
    std::lock_guard lock(m_mutex);
    if (m_resumed || m_invalidating)
        return;
    m_resumed = true;
    startChannelLocked();
}

void XPCConnection::invalidate()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_invalidating)
            return;
        m_invalidating = true;
        if (m_channel)
            m_channel->close();
    }
    auto self = shared_from_this();
    m_queue->async([self] { self->finishInvalidation(); });
}

void XPCConnection::invalidate(const std::string& reasonForPeer)
{
    XPCMessage message;
    message.type = XPCMessage::Type::end;
    message.reason = reasonForPeer;
    std::optional<std::vector<XPCBytes>> payload;
    try {
        payload = XPCMessageCoder::encodeTakingAttachments(std::move(message));
    } catch (const Error& error) {
        xpcLogError("XPC: " + m_label + " ends without telling the peer why: " + error.localizedDescription());
    }
    std::shared_ptr<XPCChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        if (m_invalidating)
            return;
        m_invalidating = true;
        channel = m_channel;
        // One whose listener does not have it yet gets it now, already ended, with the reason: its peer
        // hears of it even though it never starts.
        if (!m_resumed && payload)
            handOverPeerEndLocked(&reasonForPeer);
        // Paced: a peer that fills its socket and registers again and again meets it at will.
        else if (channel && m_resumed && payload && !channel->enqueue(std::move(*payload)))
            detail::xpcLogPaced(
                detail::XPCPeerLine::couldNotTellPeer, "XPC: could not tell the peer of " + m_label + " why it ends");
    }
    // Written before the end, which stops all output; outside the lock, as calls are.
    if (channel) {
        channel->flush();
        channel->close();
    }
    auto self = shared_from_this();
    m_queue->async([self] { self->finishInvalidation(); });
}

std::optional<std::string> XPCConnection::peerEndReason() const
{
    std::lock_guard lock(m_mutex);
    return m_peerEndReason;
}

std::optional<std::string> XPCConnection::unreachableReason() const
{
    std::lock_guard lock(m_mutex);
    return m_unreachableReason;
}

bool XPCConnection::isInvalidated() const
{
    std::lock_guard lock(m_mutex);
    return m_invalidating;
}

void XPCConnection::interruptTransport()
{
    std::map<std::uint64_t, PendingReply> dropped;
    bool reconnects;
    {
        std::lock_guard lock(m_mutex);
        if (m_invalidating)
            return;
        if (m_channel)
            m_channel->close();
        dropped.swap(m_pendingReplies);
        reconnects = m_endpoint != nullptr;
        if (reconnects) {
            openChannelLocked();
            if (m_resumed)
                startChannelLocked();
        } else {
            ++m_generation;
            m_invalidating = true;
        }
    }
    dropped.clear();
    flushDropLog();
    auto self = shared_from_this();
    m_queue->async([self, reconnects] {
        std::function<void()> handler;
        {
            std::lock_guard lock(self->m_mutex);
            if (self->m_invalidated)
                return;
            handler = self->m_interruptionHandler;
        }
        if (handler)
            handler();
        if (!reconnects)
            self->finishInvalidation();
    });
}

void XPCConnection::handleChannelEnd(std::uint64_t generation)
{
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return;
    }
    finishInvalidation();
}

void XPCConnection::finishInvalidation()
{
    std::map<std::uint64_t, PendingReply> dropped;
    std::function<void()> handler;
    std::function<void()> interruption;
    std::shared_ptr<XPCExportedObject> object;
    std::shared_ptr<XPCChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        if (m_invalidated)
            return;
        m_invalidated = m_invalidating = true;
        dropped.swap(m_pendingReplies);
        handler = std::move(m_invalidationHandler);
        interruption = std::move(m_interruptionHandler);
        m_invalidationHandler = nullptr;
        m_interruptionHandler = nullptr;
        object = std::move(m_exportedObject);
        channel = m_channel;
    }
    if (channel)
        channel->close();
    // The peer can send nothing more: what it caused and is still held back is told now.
    flushDropLog();
    dropped.clear();
    if (handler)
        handler();
}

// Handing the peer's end over, apart from starting the channel: a maker that must know the listener
// has it before it answers anyone (a host taking a registration) does so first.
std::optional<std::string> XPCConnection::reachListener()
{
    std::lock_guard lock(m_mutex);
    // On failure the channel stays: its peer's end is gone, so once resumed it ends through its
    // handlers, as a broken one does.
    if (!m_resumed && !m_invalidating)
        handOverPeerEndLocked(nullptr);
    return m_unreachableReason;
}

bool XPCConnection::handOverPeerEndLocked(const std::string* endReason)
{
    if (!m_pendingPeerEnd.isValid())
        return true;
    const bool handed = sendToConnector(m_endpoint->descriptor(), m_pendingPeerEnd.get(),
        endReason ? endedRequest + *endReason : std::string(1, plainRequest));
    // Not logged here: its maker says it, knowing whose listener it was (and a connection that was not
    // handed over ends through its handlers, as a broken one does).
    if (!handed)
        m_unreachableReason = std::string("cannot reach the listener: ") + std::strerror(errno);
    m_pendingPeerEnd.reset();
    return handed;
}

} // namespace platform
