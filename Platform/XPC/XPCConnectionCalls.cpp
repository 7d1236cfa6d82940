// A connection's calls and replies: sent, read from its channel's frames, handled and answered.
#include "Platform/XPC/XPCConnection.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/XPC/Detail/XPCChannel.hpp"
#include "Platform/XPC/Detail/XPCReplyWait.hpp"

#include <atomic>
#include <utility>

namespace platform {

using detail::XPCChannel;
using detail::xpcLogError;

namespace {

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

void XPCPendingCall::forget() const
{
    if (auto connection = m_connection.lock())
        connection->forgetReply(m_replyId);
}

void XPCConnection::tellChannelOfRepliesAwaitedLocked()
{
    if (m_channel)
        m_channel->awaitReplies(!m_pendingReplies.empty());
}

void XPCConnection::forgetReply(std::uint64_t replyId)
{
    // Destroyed after the lock is let go, as its captures may call back in.
    decltype(m_pendingReplies)::node_type forgotten;
    std::lock_guard lock(m_mutex);
    forgotten = m_pendingReplies.extract(replyId);
    if (!forgotten)
        return;
    tellChannelOfRepliesAwaitedLocked();
    m_forgottenReplies.insert(replyId);
    if (m_forgottenReplies.size() > maximumPendingReplies)
        m_forgottenReplies.erase(m_forgottenReplies.begin());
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
    // Memory that runs out from here until the call is queued ends the connection, not the caller.
    try {
        if (method.reply) {
            message.replyId = replyId;
            if (!reply)
                reply = [](std::vector<XPCArgumentValue>) {};
            auto& pending = m_pendingReplies[replyId];
            pending = PendingReply { m_generation, *method.reply, std::move(reply), std::move(givenUp), {} };
            pending.release.waiter = std::move(waiter);
            tellChannelOfRepliesAwaitedLocked();
        }
        // Encoding inside the lock keeps the order of calls made from different threads the order of ids.
        try {
            payload = XPCMessageCoder::encodeTakingAttachments(std::move(message));
        } catch (const Error& error) {
            auto node = m_pendingReplies.extract(replyId);
            tellChannelOfRepliesAwaitedLocked();
            lock.unlock();
            xpcLogError("XPC: cannot encode " + method.selector + ": " + error.localizedDescription());
            return {};
        }
        if (!m_channel || !m_channel->enqueue(std::move(payload))) {
            auto node = m_pendingReplies.extract(replyId);
            tellChannelOfRepliesAwaitedLocked();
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
                // A thread waiting for the call hears once the give-up ran, or once the block is dropped
                // unrun (a queue that no longer runs blocks), never only at its deadline.
                auto held = std::make_shared<ReplyWaiterRelease>(std::move(oldest.mapped().release));
                m_queue->async([self = shared_from_this(), tell = std::move(tell), held] {
                    const ReplyWaiterRelease release = std::move(*held);
                    {
                        std::lock_guard lock(self->m_mutex);
                        if (self->m_invalidated)
                            return;
                    }
                    tell();
                });
            }
        }
    } catch (const std::bad_alloc&) {
        if (!lock.owns_lock())
            lock.lock();
        // The reply is dropped unrun, as the connection's end drops it; the channel awaits no more for it.
        auto forgotten = m_pendingReplies.extract(replyId);
        tellChannelOfRepliesAwaitedLocked();
        const auto generation = m_generation;
        auto channel = m_channel;
        lock.unlock();
        forgotten = {};
        oldest = {};
        // Asking the channel to end allocates nothing, so the line ends even when no block can be made
        // for the rest: the owner is told on the queue, after the block that sent the call, if any.
        if (channel)
            channel->close();
        const bool posted = ranWithinMemory([&] {
            m_queue->async(
                [self = shared_from_this(), generation] { self->endForWantOfMemory(generation, "send a call"); });
        });
        // Else the channel's end tells the owner, memory allowing; on the queue it is told now.
        if (!posted && m_queue->isCurrent())
            endForWantOfMemory(generation, "send a call");
        return {};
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

bool XPCConnection::runsHere(const XPCChannel::Serving& serving, const XPCRawMessage& message)
{
    // The channel passes on only the waits a connection gave it.
    if (auto* wait = static_cast<const ReplyWait*>(serving.wait))
        return !wait->handedOn && message.type == XPCMessage::Type::reply && message.replyId == wait->replyId;
    return serving.firstOfTurn && detail::XPCIOLoop::shared().hasWaitingThread();
}

void XPCConnection::handleFrame(Data payload, std::uint64_t generation, const XPCChannel::Serving& serving)
{
    if (!servesGeneration(generation))
        return;
    auto decoded = decodeFrame(std::move(payload));
    if (!decoded)
        return;
    if (runsHere(serving, *decoded)) {
        // No thread hand-off, and no block made for the message.
        auto handle = [&] { handleMessage(*decoded, generation); };
        if (m_queue->runHereIfIdle(handle))
            return;
    }
    if (serving.wait)
        static_cast<ReplyWait*>(serving.wait)->handedOn = true;
    struct Queued {
        XPCRawMessage message;
        XPCChannel::HandedOn handedOn;
    };
    // A call that is answered holds the channel's reading until its answer is queued: the answer's
    // size counts against what may wait unwritten only once it is made.
    const bool answers = decoded->type == XPCMessage::Type::call && decoded->replyId != 0;
    auto queued = std::make_shared<Queued>(Queued { std::move(*decoded), serving.channel->handOn(answers) });
    m_queue->async([self = shared_from_this(), generation, queued = std::move(queued)] {
        if (self->servesGeneration(generation))
            self->handleMessage(queued->message, generation);
        queued->handedOn = {};
    });
}

std::optional<XPCRawMessage> XPCConnection::decodeFrame(Data payload)
{
    // A frame that is not a message is refused without an exception: a peer may send them as fast as
    // it writes, and should cost this thread no more than any message it drops.
    std::optional<XPCRawMessage> decoded;
    std::string refusal;
    if (!ranWithinMemory([&] { decoded = XPCMessageCoder::decodeEnvelopeLast(std::move(payload), refusal); })) {
        ranWithinMemory([&] {
            logDropped(
                Dropped::undecodableMessage, "XPC: dropped a message on " + m_label + ": not enough memory to read it");
        });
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
        }))
        endForWantOfMemory(generation, "handle a message");
}

void XPCConnection::endForWantOfMemory(std::uint64_t generation, const char* doing)
{
    // Memory may still be short, held by what this connection queued: nothing here may throw for it.
    // The channel ends first, letting go of its output; the owner is told here, on the queue, as the
    // channel's end would tell it, which then finds it told; the line comes last, if it can be made.
    std::shared_ptr<XPCChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return;
        channel = m_channel;
    }
    if (channel)
        ranWithinMemory([&] { channel->closeHere(); });
    ranWithinMemory([&] { finishInvalidation(); });
    detail::xpcLogPacedIfMemoryAllows(detail::XPCPeerLine::outOfMemory, [&] {
        return "XPC: not enough memory to " + std::string(doing) + " on " + m_label + "; closed the connection";
    });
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
    std::optional<std::vector<XPCArgumentValue>> decoded;
    std::string refusal;
    if (!ranWithinMemory([&] { decoded = XPCMessageCoder::decodeArguments(message, method->arguments, refusal); }))
        return drop(Dropped::callWithWrongArguments, "not enough memory to read its arguments");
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
        if (m_invalidating || !m_channel || !m_channel->enqueue(std::move(payload), true))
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
        tellChannelOfRepliesAwaitedLocked();
    }
    // Memory that runs out reading the values goes on to handleMessage, as the callback's would: the
    // connection ends, dropping this reply with the rest, and its owner is told.
    std::string refusal;
    auto arguments = XPCMessageCoder::decodeArguments(message, pending.declared, refusal);
    if (!arguments) {
        // The reply will not run: its sender hears, as of a call the link gives up, whatever the line costs.
        if (pending.givenUp)
            pending.givenUp();
        logDropped(Dropped::replyWithWrongArguments, "XPC: dropped a reply on " + m_label + ": " + refusal);
        return;
    }
    pending.callback(std::move(*arguments));
}

} // namespace platform
