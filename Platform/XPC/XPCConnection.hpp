#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"
#include "Platform/XPC/XPCInterface.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

namespace test {
    class XPCConnectionFaults;
}
namespace detail {
    class XPCChannel;
    struct XPCChannelServing;
}

class XPCConnection;

// Answers a call. Call it once, from any thread; later calls are ignored.
using XPCReply = std::function<void(std::vector<XPCArgumentValue> arguments)>;

// The object a connection exports: receives the calls of its exported interface, one at a time, on
// the connection's queue, already checked against the interface.
class XPCExportedObject {
public:
    virtual ~XPCExportedObject() = default;
    // `reply` is empty when the method does not answer.
    virtual void handleCall(const XPCMethod& method, std::vector<XPCArgumentValue> arguments, XPCReply reply) = 0;
};

// A call sent with a reply, which its sender may give up (XPCProxy::send).
class XPCPendingCall {
public:
    // The link forgets the call: its callbacks are destroyed unrun, a reply that comes later is dropped
    // unsaid, and it no longer counts toward the calls waiting. Any thread; nothing
    // once its reply or its give-up ran, or for a call that did not leave.
    void forget() const;
    // For a call sent with XPCProxy::sendAndWait: whether it was settled when the wait ended (true for
    // a call that did not leave, or has no reply).
    bool settled() const { return m_settled; }

private:
    friend class XPCConnection;
    friend class XPCProxy;
    std::weak_ptr<XPCConnection> m_connection;
    std::uint64_t m_replyId = 0;
    bool m_settled = false;
};

// Sends calls of a connection's remote interface.
class XPCProxy {
public:
    XPCProxy(std::shared_ptr<XPCConnection> connection, std::shared_ptr<const XPCInterface> interface);

    const XPCInterface& interface() const { return *m_interface; }
    XPCConnection& connection() const { return *m_connection; }

    // Sends a call without waiting. `reply` runs once, on the connection's queue, when the answer comes.
    // A reply that will not run while the connection lives is given up: `givenUp` runs once on that
    // queue instead, when the call is the oldest of more than XPCConnection::maximumPendingReplies
    // waiting, or its answer's values do not match the interface (dropped with a log line). Neither
    // runs when the connection ends first (memory running out as the answer is read ends it) or the
    // sender forgets the call; both are then destroyed. A call that does not match the interface is
    // dropped with a log line.
    XPCPendingCall send(const std::string& selector, std::vector<XPCArgumentValue> arguments,
        std::function<void(std::vector<XPCArgumentValue>)> reply = nullptr,
        std::function<void()> givenUp = nullptr) const;

    // As send, then waits on the calling thread, at most `seconds`, until the call is settled: its
    // reply or give-up ran, or the link dropped it (the connection ended). Unless another thread reads
    // the connection's socket at the time, this thread reads it, and the reply's handler runs here, on
    // the connection's queue, with no other thread woken for it; frames that come before the reply run
    // on the queue as ever. When the time passes first the reply runs on the queue when it comes, as
    // for send. From the connection's own queue, whose thread the reply needs, it does not wait. Call it
    // where the reply's handler may run: holding no lock that handler takes.
    XPCPendingCall sendAndWait(const std::string& selector, std::vector<XPCArgumentValue> arguments,
        std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp, double seconds) const;

private:
    std::shared_ptr<XPCConnection> m_connection;
    std::shared_ptr<const XPCInterface> m_interface;
};

// A two-way link to a peer, in the shape of the platform's XPC connections.
// - Nothing flows before `resume()`; calls sent before it wait.
// - Calls arrive in order and the exported object runs them one at a time on `queue()`; reply
//   callbacks run there too.
// - The peer ending, `invalidate()` or a broken stream invalidate the connection: pending replies are
//   dropped unrun, the invalidation handler runs once on the queue, and then every handler and the
//   exported object are released.
// - An interruption (a transport reset) drops pending replies and runs the interruption handler; a
//   connection made from an endpoint then reconnects, an accepted one is invalidated.
// - A resumed connection stays alive until it is invalidated, even without outside references.
class XPCConnection : public std::enable_shared_from_this<XPCConnection> {
public:
    // A connection to the listener behind `endpoint` (initWithListenerEndpoint).
    static std::shared_ptr<XPCConnection> make(std::shared_ptr<XPCEndpoint> endpoint);
    ~XPCConnection();

    void setExportedInterface(std::shared_ptr<const XPCInterface> interface);
    std::shared_ptr<const XPCInterface> exportedInterface() const;
    void setExportedObject(std::shared_ptr<XPCExportedObject> object);
    void setRemoteObjectInterface(std::shared_ptr<const XPCInterface> interface);
    std::shared_ptr<const XPCInterface> remoteObjectInterface() const;
    // A proxy for the remote interface; nothing when none is set.
    std::shared_ptr<XPCProxy> remoteObjectProxy();

    void setInterruptionHandler(std::function<void()> handler);
    void setInvalidationHandler(std::function<void()> handler);

    void resume();
    // Idempotent.
    void invalidate();
    // As invalidate(), telling a resumed connection's peer why first (a short word its program knows, at
    // most XPCMessage::maximumReasonLength bytes), so that it can tell this end from a broken link. Said
    // as the connection's last message: a peer that cannot read it in time sees a plain end. A connection
    // made from an endpoint that its listener does not have yet (neither resumed nor reachListener()) is
    // handed over now, already ended: its listener's delegate finds the reason in peerEndReason() as it
    // is asked about it, and unreachableReason() says whether it got there.
    void invalidate(const std::string& reasonForPeer);
    bool isInvalidated() const;
    // Why a connection made from an endpoint cannot reach its listener, when it cannot: no socket to
    // spare (from its making), or the listener takes no more (from reachListener() or resume()). Such a
    // connection ends as a broken one does; its maker can tell its peer why meanwhile.
    std::optional<std::string> unreachableReason() const;
    // For a connection made from an endpoint, before resume(): hands its peer's end to the listener now,
    // so that its maker knows the listener has it before anything depends on the connection. Gives
    // unreachableReason() after it; resume() then only starts the connection.
    std::optional<std::string> reachListener();
    // The reason the peer gave when it ended the connection; nothing when it gave none (yet). Known at
    // once for a connection its peer ended before starting it (invalidate(reasonForPeer)).
    std::optional<std::string> peerEndReason() const;

    // A peer that reads calls but never answers them would otherwise grow the replies waiting without
    // end: past this many, the oldest is given up (its sender told, XPCProxy::send) and a paced line
    // says so.
    static constexpr std::size_t maximumPendingReplies = 1024;
    // The longest that sendAndWait waits, in seconds: a day. Longer is for ever to a caller, and the
    // clock's and the socket's waits stay in range.
    static constexpr double longestWait = 24 * 60 * 60;

    // The paced lines of what peers send that connections drop, for several connections to share (those
    // of one listener, or made from the endpoints one host received): a peer's lines are then paced
    // across its connections, not afresh on each. What they hold back is written once the interval
    // passes, or when the last of their connections and owner goes.
    static std::shared_ptr<std::vector<PacedLog>> makeDropLog();

    // The serial queue of this connection's calls, replies and handlers.
    const std::shared_ptr<DispatchQueue>& queue() const { return m_queue; }

    // Used by XPCProxy.
    XPCPendingCall sendCall(const XPCMethod& method, std::vector<XPCArgumentValue> arguments,
        std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp = nullptr);
    XPCPendingCall sendCallAndWait(const XPCMethod& method, std::vector<XPCArgumentValue> arguments,
        std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp, double seconds);

private:
    friend class XPCListener;
    friend class XPCPendingCall;
    friend class test::XPCConnectionFaults;

    // A transport reset: replies pending are dropped, the interruption handler runs, and the connection
    // opens its endpoint again (or ends when it has none).
    void interruptTransport();
    // A thread waiting for a reply (XPCProxy::sendAndWait), told once the call is settled.
    struct ReplyWaiter;
    // Tells the waiter, if any, when let go: with the pending reply it belongs to, after its callback ran.
    class ReplyWaiterRelease {
    public:
        ReplyWaiterRelease() = default;
        ReplyWaiterRelease(ReplyWaiterRelease&& other) noexcept;
        ReplyWaiterRelease& operator=(ReplyWaiterRelease&& other) noexcept;
        ~ReplyWaiterRelease();
        std::shared_ptr<ReplyWaiter> waiter;
    };
    struct PendingReply {
        std::uint64_t generation = 0;
        std::vector<XPCArgument> declared;
        std::function<void(std::vector<XPCArgumentValue>)> callback;
        std::function<void()> givenUp;
        ReplyWaiterRelease release;
    };
    // What the thread that waits for a reply is waiting for (Detail/XPCReplyWait.hpp).
    struct ReplyWait;
    void forgetReply(std::uint64_t replyId);
    // Tells the channel whether replies are awaited, after m_pendingReplies changed (m_mutex held): an
    // end that awaits the peer's replies reads on, whatever answers of its own wait for the peer.
    void tellChannelOfRepliesAwaitedLocked();
    // Sends a call; a waiter, when given, is told when the call is settled.
    XPCPendingCall sendCall(const XPCMethod& method, std::vector<XPCArgumentValue> arguments,
        std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp,
        std::shared_ptr<ReplyWaiter> waiter);

    XPCConnection(
        std::shared_ptr<XPCEndpoint> endpoint, std::string label, std::shared_ptr<std::vector<PacedLog>> dropLog);
    // The first byte of a request on a listener's connector: a connection, or one its maker ended before
    // starting it, the rest of the request the reason it gave.
    static constexpr char plainRequest = 'c';
    static constexpr char endedRequest = 'e';
    // An accepted connection over a received socket, pacing its drops in its listener's `dropLog`.
    static std::shared_ptr<XPCConnection> accepted(UniqueFd socket, std::shared_ptr<std::vector<PacedLog>> dropLog,
        std::optional<std::string> peerEndReason = std::nullopt);

    bool openChannelLocked();
    void startChannelLocked();
    // Hands the peer's end of a new channel to the listener, if not yet (with `endReason`, when given:
    // one ended before it started); false, the reason kept, when the listener takes no more.
    bool handOverPeerEndLocked(const std::string* endReason);
    // Whether frames of the channel of `generation` are still taken.
    bool servesGeneration(std::uint64_t generation) const;
    // Every frame the channel reads, on the thread that read it: dropped when its channel is no longer
    // the connection's, else decoded, then run here (runsHere) or queued; what is queued holds its
    // channel's reading until it ran.
    void handleFrame(Data payload, std::uint64_t generation, const detail::XPCChannelServing& serving);
    // Whether a frame runs on the thread that read it, when the queue is idle. On a thread of the loop
    // only a turn's first frame, and only while another thread of the loop waits for events, so that
    // neither a turn's run of frames nor handlers that take long keep the loop from other sockets. On
    // a thread that waits for a reply only that reply, unless a frame of the wait went to the queue
    // before it: then all that follows goes there behind it, in order.
    static bool runsHere(const detail::XPCChannelServing& serving, const XPCRawMessage& message);
    // Nothing, the drop logged, when the frame is not a message.
    std::optional<XPCRawMessage> decodeFrame(Data payload);
    void handleMessage(XPCRawMessage& message, std::uint64_t generation);
    // On the queue, after a handler of the channel of `generation`, or a call being sent, ran out of
    // memory (`doing`, for the line): ends the connection and tells its owner, allocating nothing it
    // cannot do without.
    void endForWantOfMemory(std::uint64_t generation, const char* doing);
    void handleCall(XPCRawMessage& message);
    void handleReply(XPCRawMessage& message);
    void handleChannelEnd(std::uint64_t generation);
    void sendReply(
        std::uint64_t replyId, const std::vector<XPCArgument>& declared, std::vector<XPCArgumentValue> arguments);
    void finishInvalidation();

    // What the peer sent that was dropped: each kind is logged about once a second at most, with a
    // count, as a peer can send such messages without end.
    enum class Dropped {
        undecodableMessage,
        callToNothingExported,
        callOfAnotherInterface,
        callWithTheWrongReply,
        callWithWrongArguments,
        replyToAnUnknownCall,
        replyWithWrongArguments,
        descriptors,
        unansweredCall, // not the peer's message, but its silence: the oldest call waiting given up
        count_
    };
    void logDropped(Dropped kind, std::string line);
    // Writes the drops held back: at the end of the peer's stream, when the log is the connection's own.
    // Throws nothing for want of memory: a line it cannot make is left.
    void flushDropLog();

    std::shared_ptr<DispatchQueue> m_queue;
    std::string m_label;
    std::shared_ptr<XPCEndpoint> m_endpoint;

    mutable std::mutex m_mutex;
    std::shared_ptr<detail::XPCChannel> m_channel;
    UniqueFd m_pendingPeerEnd;
    std::uint64_t m_generation = 0;
    std::shared_ptr<const XPCInterface> m_exportedInterface;
    std::shared_ptr<XPCExportedObject> m_exportedObject;
    std::shared_ptr<const XPCInterface> m_remoteInterface;
    std::function<void()> m_interruptionHandler;
    std::function<void()> m_invalidationHandler;
    std::map<std::uint64_t, PendingReply> m_pendingReplies;
    // Calls their senders forgot, the latest maximumPendingReplies: a late reply to one is no peer's fault.
    std::set<std::uint64_t> m_forgottenReplies;
    std::uint64_t m_nextReplyId = 1;
    std::optional<std::string> m_peerEndReason;
    std::optional<std::string> m_unreachableReason;
    const std::shared_ptr<std::vector<PacedLog>> m_dropLog;
    const bool m_dropLogShared;
    bool m_resumed = false;
    bool m_invalidating = false;
    bool m_invalidated = false;
};

} // namespace platform
