#include "Platform/XPC/XPCConnection.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/XPC/Detail/XPCChannel.hpp"
#include "Platform/XPC/Detail/XPCSocket.hpp"

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <utility>

namespace platform {

using detail::XPCChannel;
using detail::xpcLogError;

struct XPCConnection::ReplyWaiter {
    std::mutex mutex;
    std::condition_variable settled;
    std::atomic<bool> done { false };

    void finish()
    {
        {
            std::lock_guard lock(mutex);
            done.store(true, std::memory_order_release);
        }
        settled.notify_all();
    }
    bool isDone() const { return done.load(std::memory_order_acquire); }
    void waitUntil(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex);
        settled.wait_until(lock, deadline, [&] { return isDone(); });
    }
};

// What the thread that waits for a reply is waiting for, while it serves the connection's channel.
struct XPCConnection::ReplyWait {
    const XPCConnection* connection = nullptr;
    std::uint64_t replyId = 0;
    // A frame went to the queue: what follows, the reply too, goes there behind it, in order.
    bool handedOn = false;
};

XPCConnection::ReplyWait*& XPCConnection::currentReplyWait()
{
    thread_local ReplyWait* wait = nullptr;
    return wait;
}

XPCConnection::ReplyWaiterRelease::ReplyWaiterRelease(ReplyWaiterRelease&& other) noexcept
    : waiter(std::move(other.waiter))
{
}

XPCConnection::ReplyWaiterRelease& XPCConnection::ReplyWaiterRelease::operator=(ReplyWaiterRelease&& other) noexcept
{
    if (this != &other) {
        if (waiter)
            waiter->finish();
        waiter = std::move(other.waiter);
    }
    return *this;
}

XPCConnection::ReplyWaiterRelease::~ReplyWaiterRelease()
{
    if (waiter)
        waiter->finish();
}

namespace {

    std::atomic<std::uint64_t> g_connectionCount { 0 };

    std::string makeLabel(const char* kind)
    {
        return std::string("com.muvola.xpc.connection.") + kind + "." + std::to_string(++g_connectionCount);
    }

    bool argumentsMatch(const std::vector<XPCArgumentValue>& values, const std::vector<XPCArgument>& declared)
    {
        if (values.size() != declared.size())
            return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!matches(values[i], declared[i].kind))
                return false;
        }
        return true;
    }

    // Hands our end of a new socket pair to the listener behind a connector.
    bool sendToConnector(int connector, int fd)
    {
        char byte = 'c';
        iovec vector { &byte, 1 };
        return detail::sendWithFd(connector, &vector, 1, fd, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
    }

} // namespace

XPCProxy::XPCProxy(std::shared_ptr<XPCConnection> connection, std::shared_ptr<const XPCInterface> interface)
    : m_connection(std::move(connection))
    , m_interface(std::move(interface))
{
}

XPCPendingCall XPCProxy::send(const std::string& selector, std::vector<XPCArgumentValue> arguments,
    std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp) const
{
    auto* method = m_interface->method(selector);
    if (!method) {
        xpcLogError("XPC: not sending " + selector + ": not in " + m_interface->protocolName());
        return {};
    }
    return m_connection->sendCall(*method, std::move(arguments), std::move(reply), std::move(givenUp));
}

XPCPendingCall XPCProxy::sendAndWait(const std::string& selector, std::vector<XPCArgumentValue> arguments,
    std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp, double seconds) const
{
    auto* method = m_interface->method(selector);
    if (!method) {
        xpcLogError("XPC: not sending " + selector + ": not in " + m_interface->protocolName());
        XPCPendingCall none;
        none.m_settled = true;
        return none;
    }
    return m_connection->sendCallAndWait(
        *method, std::move(arguments), std::move(reply), std::move(givenUp), seconds);
}

void XPCPendingCall::forget() const
{
    if (auto connection = m_connection.lock())
        connection->forgetReply(m_replyId);
}

void XPCConnection::forgetReply(std::uint64_t replyId)
{
    // Destroyed after the lock is let go, as its captures may call back in.
    decltype(m_pendingReplies)::node_type forgotten;
    std::lock_guard lock(m_mutex);
    forgotten = m_pendingReplies.extract(replyId);
    if (!forgotten)
        return;
    m_forgottenReplies.insert(replyId);
    if (m_forgottenReplies.size() > maximumPendingReplies)
        m_forgottenReplies.erase(m_forgottenReplies.begin());
}

XPCPendingCall XPCConnection::sendCallAndWait(const XPCMethod& method, std::vector<XPCArgumentValue> arguments,
    std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline
        = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
    // A block of this queue would wait for itself, as the reply runs on this queue.
    if (!method.reply || m_queue->isCurrent()) {
        auto call = sendCall(method, std::move(arguments), std::move(reply), std::move(givenUp));
        call.m_settled = !method.reply;
        return call;
    }
    std::shared_ptr<XPCChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        channel = m_channel;
    }
    // Claimed before the call leaves, so that no thread of the loop is woken for the reply.
    const bool claimed = channel && channel->claimForWaiting();
    auto waiter = std::make_shared<ReplyWaiter>();
    ReplyWait wait { this, 0, false };
    struct Scope {
        ReplyWait* outer;
        explicit Scope(ReplyWait* wait)
            : outer(std::exchange(currentReplyWait(), wait))
        {
        }
        ~Scope() { currentReplyWait() = outer; }
    } scope(&wait);
    // A claim is let go of by serving: once, with nothing to wait for, when the call did not leave.
    auto letGo = [&] {
        if (claimed)
            channel->serveClaimedWhile([] { return false; }, Clock::now());
    };
    XPCPendingCall call;
    try {
        call = sendCall(method, std::move(arguments), std::move(reply), std::move(givenUp), waiter);
    } catch (...) {
        letGo();
        throw;
    }
    wait.replyId = call.m_replyId;
    if (wait.replyId == 0) {
        letGo();
        call.m_settled = true;
        return call;
    }
    // Served here until the reply ran or went to the queue, whose thread then tells. What the reply's
    // handler throws ends the channel, as on the loop's threads, and goes on to the caller.
    if (claimed
        && !ranWithinMemory([&] {
               channel->serveClaimedWhile([&] { return !waiter->isDone() && !wait.handedOn; }, deadline);
           }))
        detail::xpcLogPaced(detail::XPCPeerLine::outOfMemory,
            "XPC: not enough memory to read a reply on " + m_label + "; closed the connection");
    waiter->waitUntil(deadline);
    call.m_settled = waiter->isDone();
    return call;
}

std::shared_ptr<XPCConnection> XPCConnection::make(std::shared_ptr<XPCEndpoint> endpoint)
{
    auto dropLog = endpoint ? endpoint->dropLog() : nullptr;
    auto connection
        = std::shared_ptr<XPCConnection>(new XPCConnection(std::move(endpoint), makeLabel("out"), std::move(dropLog)));
    std::lock_guard lock(connection->m_mutex);
    connection->openChannelLocked();
    return connection;
}

std::shared_ptr<XPCConnection> XPCConnection::accepted(UniqueFd socket, std::shared_ptr<std::vector<PacedLog>> dropLog)
{
    auto connection = std::shared_ptr<XPCConnection>(new XPCConnection(nullptr, makeLabel("in"), std::move(dropLog)));
    connection->m_channel = XPCChannel::makeForMessages(std::move(socket), connection->m_label);
    connection->m_generation = 1;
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
    for (auto& log : *m_dropLog)
        log.flush();
}

bool XPCConnection::openChannelLocked()
{
    int fds[2];
    ++m_generation;
    if (!m_endpoint || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        const std::string why = m_endpoint ? std::strerror(errno) : "no endpoint";
        m_unreachableReason = "cannot make a socket: " + why;
        // Paced: a process out of descriptors is asked again and again, by a peer's retries too.
        detail::xpcLogPaced(detail::XPCPeerLine::cannotMakeSocket, "XPC: cannot make a socket for " + m_label + ": " + why);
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
        [self, generation](Data payload, std::vector<UniqueFd> fds) {
            if (!fds.empty())
                self->logDropped(Dropped::descriptors,
                    "XPC: " + self->m_label + " received descriptors it does not use; closed them");
            if (auto* wait = currentReplyWait(); wait && wait->connection == self.get())
                return self->handleFrameOfAWait(std::move(payload), generation, *wait);
            // The IO thread stands in for a worker when the queue is idle: one thread hand-off fewer,
            // and no block made for the frame.
            auto handle = [&] { self->handleFrame(std::move(payload), generation); };
            if (!self->m_queue->runHereIfIdle(handle))
                self->m_queue->async([self, generation, payload = std::move(payload)]() mutable {
                    self->handleFrame(std::move(payload), generation);
                });
        },
        [self, generation](XPCChannel::EndReason) {
            self->m_queue->async([self, generation] { self->handleChannelEnd(generation); });
        },
    });
    // Started first, so that a failure here ends the channel through its handlers.
    if (!handOverPeerEndLocked())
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
        // A channel not started yet has no peer to tell.
        // Paced: a peer that fills its socket and registers again and again meets it at will.
        if (channel && m_resumed && payload && !channel->enqueue(std::move(*payload)))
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

XPCPendingCall XPCConnection::sendCall(const XPCMethod& method, std::vector<XPCArgumentValue> arguments,
    std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp)
{
    return sendCall(method, std::move(arguments), std::move(reply), std::move(givenUp), nullptr);
}

XPCPendingCall XPCConnection::sendCall(const XPCMethod& method, std::vector<XPCArgumentValue> arguments,
    std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp,
    std::shared_ptr<ReplyWaiter> waiter)
{
    if (!argumentsMatch(arguments, method.arguments)) {
        xpcLogError("XPC: not sending " + method.selector + ": its arguments do not match the interface");
        return {};
    }
    XPCMessage message;
    message.type = XPCMessage::Type::call;
    message.selector = method.selector;
    message.arguments = std::move(arguments);
    std::vector<XPCBytes> payload;
    // Released after the lock is let go, as its captures may call back in.
    decltype(m_pendingReplies)::node_type oldest;
    std::unique_lock lock(m_mutex);
    if (m_invalidating)
        return {};
    const auto replyId = method.reply ? m_nextReplyId++ : 0;
    if (method.reply) {
        message.replyId = replyId;
        if (!reply)
            reply = [](std::vector<XPCArgumentValue>) {};
        auto& pending = m_pendingReplies[replyId];
        pending = PendingReply { m_generation, *method.reply, std::move(reply), std::move(givenUp), {} };
        pending.release.waiter = std::move(waiter);
    }
    // Encoding inside the lock keeps the order of calls made from different threads the order of ids.
    try {
        payload = XPCMessageCoder::encodeTakingAttachments(std::move(message));
    } catch (const Error& error) {
        auto node = m_pendingReplies.extract(replyId);
        lock.unlock();
        xpcLogError("XPC: cannot encode " + method.selector + ": " + error.localizedDescription());
        return {};
    }
    if (!m_channel || !m_channel->enqueue(std::move(payload))) {
        auto node = m_pendingReplies.extract(replyId);
        lock.unlock();
        return {};
    }
    // Only a call that left gives up another's reply. Ids grow, so the first is the oldest. Its sender
    // is told on the queue, queued before the lock is let go: an invalidate() after this call queues
    // the end behind it, so the sender hears before the invalidation handler runs, never after.
    if (m_pendingReplies.size() > maximumPendingReplies) {
        oldest = m_pendingReplies.extract(m_pendingReplies.begin());
        if (auto& tell = oldest.mapped().givenUp) {
            // A peer's end, queued from the channel's thread without this lock, may still come first:
            // its sender is then not told, as for the calls that end drops.
            m_queue->async([self = shared_from_this(), tell = std::move(tell),
                               waiter = std::move(oldest.mapped().release.waiter)] {
                // A thread waiting for the call hears once the give-up ran.
                ReplyWaiterRelease release;
                release.waiter = waiter;
                {
                    std::lock_guard lock(self->m_mutex);
                    if (self->m_invalidated)
                        return;
                }
                tell();
            });
        }
    }
    // Written outside the lock: the reply may come back before the write returns, and its thread
    // needs the lock.
    auto channel = m_channel;
    lock.unlock();
    if (oldest)
        logDropped(Dropped::unansweredCall,
            "XPC: gave up waiting for the oldest reply on " + m_label + ": more than "
                + std::to_string(maximumPendingReplies) + " calls unanswered");
    channel->flush();
    XPCPendingCall call;
    if (replyId != 0) {
        call.m_connection = weak_from_this();
        call.m_replyId = replyId;
    }
    return call;
}

bool XPCConnection::servesGeneration(std::uint64_t generation) const
{
    std::lock_guard lock(m_mutex);
    return generation == m_generation && !m_invalidating;
}

void XPCConnection::handleFrame(Data payload, std::uint64_t generation)
{
    if (!servesGeneration(generation))
        return;
    if (auto message = decodeFrame(std::move(payload)))
        handleMessage(*message, generation);
}

void XPCConnection::handleFrameOfAWait(Data payload, std::uint64_t generation, ReplyWait& wait)
{
    auto decoded = decodeFrame(std::move(payload));
    if (!decoded)
        return;
    auto message = std::make_shared<XPCRawMessage>(std::move(*decoded));
    auto handle = [self = shared_from_this(), generation, message] {
        if (self->servesGeneration(generation))
            self->handleMessage(*message, generation);
    };
    if (!wait.handedOn && message->type == XPCMessage::Type::reply && message->replyId == wait.replyId
        && m_queue->runHereIfIdle(handle))
        return;
    wait.handedOn = true;
    m_queue->async(std::move(handle));
}

std::optional<XPCRawMessage> XPCConnection::decodeFrame(Data payload)
{
    // A frame that is not a message is refused without an exception: a peer may send them as fast as
    // it writes, and should cost this thread no more than any message it drops.
    std::optional<XPCRawMessage> decoded;
    std::string refusal;
    if (!ranWithinMemory([&] { decoded = XPCMessageCoder::decodeEnvelopeLast(std::move(payload), refusal); })) {
        logDropped(
            Dropped::undecodableMessage, "XPC: dropped a message on " + m_label + ": not enough memory to read it");
        return std::nullopt;
    }
    if (!decoded)
        logDropped(Dropped::undecodableMessage, "XPC: dropped an undecodable message on " + m_label + ": " + refusal);
    return decoded;
}

void XPCConnection::handleMessage(XPCRawMessage& message, std::uint64_t generation)
{
    if (message.type == XPCMessage::Type::end) {
        // The end of the stream follows; it invalidates the connection.
        std::lock_guard lock(m_mutex);
        m_peerEndReason = std::move(message.reason);
        return;
    }
    // Calls and replies run the application's handlers, here on a thread of the link or on a worker,
    // whichever was free: what runs out of memory in them ends the connection either way, and its owner
    // is told, rather than ending the process on a worker and only the channel here.
    if (!ranWithinMemory([&] {
            if (message.type == XPCMessage::Type::call)
                handleCall(message);
            else
                handleReply(message);
        })) {
        detail::xpcLogPaced(detail::XPCPeerLine::outOfMemory,
            "XPC: not enough memory to handle a message on " + m_label + "; closing the connection");
        std::shared_ptr<XPCChannel> channel;
        {
            std::lock_guard lock(m_mutex);
            if (generation == m_generation)
                channel = m_channel;
        }
        if (channel)
            channel->close();
    }
}

void XPCConnection::handleCall(XPCRawMessage& message)
{
    std::shared_ptr<const XPCInterface> interface;
    std::shared_ptr<XPCExportedObject> object;
    {
        std::lock_guard lock(m_mutex);
        interface = m_exportedInterface;
        object = m_exportedObject;
    }
    auto drop = [&](Dropped kind, const std::string& why) {
        logDropped(kind, "XPC: dropped a call of " + message.selector + " on " + m_label + ": " + why);
    };
    if (!interface || !object)
        return drop(Dropped::callToNothingExported, "nothing is exported");
    auto* method = interface->method(message.selector);
    if (!method)
        return drop(Dropped::callOfAnotherInterface, "the selector is not in " + interface->protocolName());
    if (method->reply.has_value() != (message.replyId != 0))
        return drop(Dropped::callWithTheWrongReply, "the call's reply does not match the interface");
    // A count or a kind that does not match is refused without an exception, as a frame that is not a
    // message is; faults inside a list still throw, once the list is read.
    std::optional<std::vector<XPCArgumentValue>> decoded;
    std::string refusal;
    try {
        if (!ranWithinMemory([&] { decoded = XPCMessageCoder::decodeArguments(message, method->arguments, refusal); }))
            return drop(Dropped::callWithWrongArguments, "not enough memory to read its arguments");
    } catch (const Error& error) {
        return drop(Dropped::callWithWrongArguments, error.localizedDescription());
    }
    if (!decoded)
        return drop(Dropped::callWithWrongArguments, refusal);
    auto arguments = std::move(*decoded);
    XPCReply reply;
    if (method->reply) {
        // One allocation per call: the reply's state is shared by every copy of the reply, whose own
        // capture then fits inside the function object. The interface keeps the method alive.
        struct Answer {
            std::weak_ptr<XPCConnection> connection;
            std::shared_ptr<const XPCInterface> interface;
            const XPCMethod* method = nullptr;
            std::uint64_t id = 0;
            std::atomic<bool> answered { false };
        };
        auto answer = std::make_shared<Answer>();
        answer->connection = weak_from_this();
        answer->interface = interface;
        answer->method = method;
        answer->id = message.replyId;
        reply = [answer = std::move(answer)](std::vector<XPCArgumentValue> arguments) {
            if (answer->answered.exchange(true)) {
                xpcLogError("XPC: ignored a second reply to " + answer->method->selector);
                return;
            }
            if (auto self = answer->connection.lock())
                self->sendReply(answer->id, *answer->method->reply, std::move(arguments));
        };
    }
    object->handleCall(*method, std::move(arguments), std::move(reply));
}

void XPCConnection::sendReply(
    std::uint64_t replyId, const std::vector<XPCArgument>& declared, std::vector<XPCArgumentValue> arguments)
{
    if (!argumentsMatch(arguments, declared)) {
        xpcLogError("XPC: not sending a reply on " + m_label + ": its values do not match the interface");
        return;
    }
    XPCMessage message;
    message.type = XPCMessage::Type::reply;
    message.replyId = replyId;
    message.arguments = std::move(arguments);
    std::vector<XPCBytes> payload;
    try {
        payload = XPCMessageCoder::encodeTakingAttachments(std::move(message));
    } catch (const Error& error) {
        xpcLogError("XPC: cannot encode a reply: " + error.localizedDescription());
        return;
    }
    std::shared_ptr<XPCChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        if (m_invalidating || !m_channel || !m_channel->enqueue(std::move(payload)))
            return;
        channel = m_channel;
    }
    channel->flush();
}

void XPCConnection::handleReply(XPCRawMessage& message)
{
    PendingReply pending;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_pendingReplies.find(message.replyId);
        if (it == m_pendingReplies.end()) {
            if (m_forgottenReplies.erase(message.replyId))
                return;
            logDropped(Dropped::replyToAnUnknownCall, "XPC: dropped a reply to an unknown call on " + m_label);
            return;
        }
        pending = std::move(it->second);
        m_pendingReplies.erase(it);
    }
    std::vector<XPCArgumentValue> arguments;
    try {
        if (!ranWithinMemory([&] { arguments = XPCMessageCoder::decodeArguments(message, pending.declared); })) {
            logDropped(Dropped::replyWithWrongArguments,
                "XPC: dropped a reply on " + m_label + ": not enough memory to read its values");
            return;
        }
    } catch (const Error& error) {
        logDropped(Dropped::replyWithWrongArguments,
            "XPC: dropped a reply on " + m_label + ": " + error.localizedDescription());
        return;
    }
    pending.callback(std::move(arguments));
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
        handOverPeerEndLocked();
    return m_unreachableReason;
}

bool XPCConnection::handOverPeerEndLocked()
{
    if (!m_pendingPeerEnd.isValid())
        return true;
    const bool handed = sendToConnector(m_endpoint->descriptor(), m_pendingPeerEnd.get());
    if (!handed) {
        const std::string why = std::strerror(errno);
        m_unreachableReason = "cannot reach the listener: " + why;
        // Paced: any process of the user can register listeners that take nothing, again and again.
        detail::xpcLogPaced(
            detail::XPCPeerLine::cannotReachListener, "XPC: cannot reach the listener of " + m_label + ": " + why);
    }
    m_pendingPeerEnd.reset();
    return handed;
}

} // namespace platform
