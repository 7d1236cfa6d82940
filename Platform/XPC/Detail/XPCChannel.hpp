#pragma once

#include "Platform/Dispatch/LogPacing.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/XPC/Detail/XPCChannelServing.hpp"
#include "Platform/XPC/Detail/XPCIOLoop.hpp"
#include "Platform/XPC/Detail/XPCSocket.hpp"
#include "Platform/XPC/Detail/XPCWaitLook.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::detail {

// Bytes that a group of channels may hold for frames still arriving, shared by the group: a peer
// that starts large frames and finishes none cannot make the group hold more than `limit`. (What a
// message costs once whole is PropertyList::ReadBudget's.)
struct XPCUnfinishedFrameBudget {
    explicit XPCUnfinishedFrameBudget(std::size_t limit)
        : limit(limit)
    {
    }
    const std::size_t limit;
    std::atomic<std::size_t> used { 0 };
};

// A framed, non-blocking stream socket. Frames arrive on the IO loop's threads in order and one at a
// time (one thread serves the channel at a time); sends queue without blocking and are written by the
// caller when the socket takes them at once, else by the loop.
class XPCChannel : public std::enable_shared_from_this<XPCChannel> {
public:
    enum class EndReason { peerClosed, closed, brokenStream, failed };

    // A frame the frame handler hands on to another thread (a queue), held until that thread is done
    // with it. While a turn's worth of a channel's frames are held, the channel reads no more: a peer
    // whose frames come faster than they are handled waits on its own socket, and the process holds no
    // more of them than that. Once half of those held are let go, the channel reads again. Letting go
    // allocates nothing: it may happen where memory ran out. A frame that `answers` (a call whose
    // answer is queued before it is let go) counts among the answers still to be made: past
    // maximumAnswersHandedOn of them the channel hands on no further frame until they are let go.
    class HandedOn {
    public:
        HandedOn() = default;
        HandedOn(std::shared_ptr<XPCChannel> channel, bool answers);
        HandedOn(HandedOn&&) = default;
        HandedOn& operator=(HandedOn&& other) noexcept;
        ~HandedOn() { release(); }

    private:
        void release();
        std::shared_ptr<XPCChannel> m_channel;
        bool m_answers = false;
    };
    // Frames handed on and not let go, past which the channel reads no more of its peer, whichever thread
    // serves it: a thread that waits for a reply (serveClaimedWhile) holds there too, or a peer that
    // floods frames while threads of ours wait, again and again, grows this process without end. The
    // wait loses nothing by it: its reply, read past them, would be handled behind them all the same.
    static constexpr int maximumFramesHandedOn = 64;
    static constexpr int framesHandedOnToResume = maximumFramesHandedOn / 2;

    using Wait = XPCChannelWait;
    using Serving = XPCChannelServing;

    struct Handlers {
        // A complete payload, with the descriptors that arrived since the previous frame, and the thread
        // it is handed on. A handler that has no use for the latter may leave it out.
        struct Frame : std::function<void(Data payload, std::vector<UniqueFd> fds, const Serving& serving)> {
            using function::function;
            template <class Handler>
            requires(std::is_invocable_v<Handler&, Data,
                         std::vector<
                             UniqueFd>> && !std::is_invocable_v<Handler&, Data, std::vector<UniqueFd>, const Serving&>)
                Frame(Handler handler)
                : function([handler = std::move(handler)](Data payload, std::vector<UniqueFd> fds,
                               const Serving&) mutable { handler(std::move(payload), std::move(fds)); })
            {
            }
        };
        Frame frame;
        // Runs once, when the channel ends for any reason.
        std::function<void(EndReason reason)> ended;
    };

    // Largest amount of memory the queued output may hold, each frame counted as it is held (its entry,
    // its pieces' table and each piece's buffer as allocated, heldBy): a send beyond it is refused.
    static constexpr std::size_t maximumQueuedBytes = 512u * 1024 * 1024;
    // Answers to the peer (enqueue's `answer`), each counted as it is held, that may wait unwritten
    // before the channel reads no more of the peer until they drain: a peer that sends calls and never
    // reads their replies waits on its own socket. An answer's size is not known before it is made, so
    // the calls handed on still to be answered are bounded too (maximumAnswersHandedOn): a peer that
    // never reads makes this end hold these bytes and that many answers more. The channel's own calls
    // do not count: two ends that send each other large calls at once would otherwise each wait for the
    // other to read.
    static constexpr std::size_t maximumUnreadAnswerBytes = 4u * 1024 * 1024;
    // Calls handed on and still to be answered at which the channel hands on no further frame until
    // every one of them is answered. It reads on meanwhile up to the next whole frame (a read at most
    // beyond it), so that a call answered at once costs no hold. More than one, so that calls a peer
    // sends back to back run one after another rather than each waiting for the loop to read the next
    // (one resume then serves as many); few, as each may be a large answer.
    static constexpr int maximumAnswersHandedOn = 8;
    // The same while this end awaits replies of its own (awaitReplies), a waiting thread's too: two ends
    // that answer each other's calls each find their replies behind the other's calls, and held at the
    // bound above both would wait for the other to read its answers. They read on as far as this (two
    // that each leave more of the other's answers unread at once wait for each other, as for a peer
    // that never reads); a peer that never reads, whatever it leaves unanswered, holds no more of this
    // end than it.
    static constexpr std::size_t maximumUnreadAnswerBytesAwaitingReplies = 32u * 1024 * 1024;
    // How long a channel held for its answers while it awaits replies (both ways: neither end reads
    // the other) goes before it says so, once, naming the peer where it can: far past what a busy peer
    // takes to read what the hold lets wait, so that only two ends that wait for each other for good
    // are told. Counted from when it became held both ways, however many holds led there; timed on the
    // log's pacing clock and timer, as its only effect is a line.
    static constexpr std::chrono::seconds heldBothWaysTellAfter { 10 };

    // What one turn of a channel takes at most before it goes back behind the other ready sockets: a
    // socket that never drains then shares the threads rather than keeping one. The frames bound the
    // handlers' time, the bytes a large frame's copying, the reads a run of short reads.
    static constexpr int framesATurn = 64;
    static constexpr int readsATurn = 64;
    static constexpr std::size_t bytesATurn = 1024 * 1024;
    // Descriptors a peer's frames may bring before a frame takes them: more ends the channel. At most
    // mostFdsARead come with one read.
    static constexpr std::size_t maximumPendingFds = 16;
    static constexpr std::size_t mostFdsARead = 8;
    static_assert(mostFdsARead <= kMostFdsReceivedAtOnce);
    // The read buffer starts small and doubles while reads fill it, up to readChunk: a peer that sends a
    // few bytes and goes costs a few bytes, not a chunk. What is missing of a frame from directReadSize
    // on is read straight into the frame.
    static constexpr std::size_t firstReadChunk = 4 * 1024;
    static constexpr std::size_t readChunk = 256 * 1024;
    static constexpr std::size_t directReadSize = 64 * 1024;
    // What the socket holds of this end's output before the channel queues it.
    static constexpr int sendBufferSize = 1024 * 1024;

    // `maximumPayloadSize` caps each incoming frame; a longer length prefix ends the channel. With a
    // `budget`, the bytes of unfinished frames count against it and going over ends the channel.
    static std::shared_ptr<XPCChannel> make(UniqueFd fd, std::string label,
        std::size_t maximumPayloadSize = XPCFrame::maximumPayloadSize,
        std::shared_ptr<XPCUnfinishedFrameBudget> budget = nullptr);
    // A channel of a connection's messages: its frames come out with the envelope last
    // (XPCMessageCoder::decodeEnvelopeLast), so that large data keeps the buffer it was read into.
    static std::shared_ptr<XPCChannel> makeForMessages(UniqueFd fd, std::string label);
    ~XPCChannel();

    // Starts reading. The loop keeps the channel alive until it ends.
    void start(Handlers handlers);
    // Queues one frame, optionally passing a descriptor with it (the channel takes ownership).
    // Returns false when the channel has ended or its queue is full. Never blocks.
    bool send(Data payload, UniqueFd passedFd = {});
    // Queues one frame made of `pieces` one after another; the buffers are moved or shared, never copied.
    bool send(std::vector<XPCBytes> pieces);
    // As send, but writes nothing yet: for a caller that must queue frames in the order of its own lock
    // and should not hold that lock while writing. flush() then writes what the socket takes. `answer`:
    // the frame answers one of the peer's (counted against maximumUnreadAnswerBytes).
    bool enqueue(std::vector<XPCBytes> pieces, bool answer = false);
    // Whether this end awaits replies of the peer to calls of its own: while it does, its answers are
    // held to maximumUnreadAnswerBytesAwaitingReplies. Any thread; the latest call holds.
    void awaitReplies(bool awaits);
    void flush();
    // Ends the channel; `ended` follows on a loop thread unless it ended already.
    void close();
    // As close(), for a thread that ran out of memory: allocates nothing before the channel has let go
    // of its output. Ends the channel on the calling thread, where `ended` then runs (what it lets out
    // goes on to the caller), unless another thread serves it now, which ends it before it lets go.
    void closeHere();
    // For a thread that is to wait for a frame (a reply to a call it sends next): claims the channel
    // for the calling thread, so that no thread of the loop serves it nor is woken for what arrives.
    // False when a loop thread serves the channel now, it has not started or has ended, or no
    // descriptor is left to wake the waiting thread by: the caller then waits for the loop's work.
    bool claimForWaiting();
    // With the channel claimed, serves it on the calling thread while `waiting()` holds, until
    // `deadline`, sleeping on the socket itself; then lets go of it, the loop watching it again.
    // Frames reach the frame handler on this thread, in order, in turns bounded as the loop's, with
    // `wait` (Serving::wait) to tell them from the loop's.
    void serveClaimedWhile(
        const std::function<bool()>& waiting, std::chrono::steady_clock::time_point deadline, Wait& wait);

    // Wakes the thread that waits on the channel, if it sleeps, to look at whether it still waits: for
    // what settles its wait elsewhere. Any thread; nothing when no thread sleeps on the channel.
    void wakeWaitingThread();

    // For the frame handler: holds the frame it hands on another thread until the hold is let go;
    // `answers`: the frame is a call that is answered before then.
    HandedOn handOn(bool answers = false) { return HandedOn(shared_from_this(), answers); }

    const std::string& label() const { return m_label; }
    int fd() const { return m_fd.get(); }
    bool isEnding() const { return m_ending.load(std::memory_order_acquire); }

private:
    XPCChannel(UniqueFd fd, std::string label, std::size_t maximumPayloadSize,
        std::shared_ptr<XPCUnfinishedFrameBudget> budget);
    // Brings this channel's share of the budget to what its reader holds; false when that is over it.
    bool chargeBudget();

    struct Outgoing {
        std::array<std::uint8_t, XPCFrame::headerSize> header;
        std::vector<XPCBytes> pieces;
        std::size_t payloadSize = 0;
        std::size_t offset = 0;
        UniqueFd fd;
        bool answer = false;
        // What the entry holds in memory, counted against the bounds while it waits.
        std::size_t held = 0;
        std::size_t size() const { return header.size() + payloadSize; }
    };
    static std::size_t heldBy(const Outgoing& outgoing);
    bool queue(
        std::vector<XPCBytes> pieces, std::size_t payloadSize, UniqueFd passedFd, bool writeNow, bool answer = false);
    // For the serving thread, before it holds for the frames handed on: makes the hold's resume ready,
    // as the frame let go that takes the hold may not allocate; false when memory is short.
    bool prepareFramesResume();
    // For the serving thread: whether frames handed on are held past the bound, reading then held until
    // enough are let go (HandedOn::release).
    bool tooManyFramesHandedOn();
    // For the serving thread: whether answers wait unwritten past the bound, reading then held until a
    // write brings them below it or a call of this end raises it (takeAnswersHold). Makes
    // the hold's resume first, as those may not allocate: throws std::bad_alloc where memory is short.
    bool answersWaitUnread();
    // After a write (with m_mutex held) or a call that raised the bound: posts the resume of a hold
    // for the answers once they are below the bound, allocating nothing.
    void takeAnswersHold();
    std::unique_ptr<XPCIOLoop::Prepared> makeResume();
    // Whether the answers unwritten are past the bound that holds now, or, for answersPastBound,
    // maximumAnswersHandedOn frames handed on are still to be answered.
    bool answerBytesPastBound() const;
    bool answersPastBound() const;
    // Whether the answers unwritten alone are past the bound while this end awaits replies.
    bool heldBothWays() const;
    // At a new hold for the answers: looks at the channel `after` then, unless a look is due already.
    // A channel held both ways for heldBothWaysTellAfter then is told; one held is looked at again.
    // Allocates; throws std::bad_alloc where memory is short.
    void watchAnswersHold(LogPacing::Duration after);
    void lookAtAnswersHold();
    // The log's pacing clock's time, or unknownTime where it cannot be read (short of memory).
    static std::int64_t pacingNow() noexcept;
    static constexpr std::int64_t unknownTime = INT64_MAX;

    // Epoll reports neither bit: they mark the channel as served, and a requested end.
    static constexpr std::uint32_t kServing = 1u << 31;
    static constexpr std::uint32_t kEndRequested = 1u << 30;
    // Frames handed on fell below the bound: read again, the registration armed whatever the turn.
    static constexpr std::uint32_t kResume = 1u << 28;
    // Runs the channel's events on the calling loop thread, for one turn, unless another thread serves
    // it now; that thread then takes them before it lets go, or, past its turn, leaves them to arming
    // the channel again, which puts it behind the other ready sockets.
    void serve(std::uint32_t events);
    // Starts the serving thread's turn: what it takes before the channel goes back behind the others.
    void beginTurn();
    // Takes the events waiting for the serving thread while its turn lasts, then lets go of the
    // channel, arming it again: always when `disarmed` (a one-shot delivery was served, or a waiting
    // thread disarmed it), else when the turn was spent or the mode changes.
    void serveRestOfTurnAndLetGo(bool disarmed);
    // Waits on the socket and the wake descriptor until something is ready, `waiting()` no longer holds
    // or `deadline`, looking without sleeping until `lookUntil`; the events seen, as the loop reports them.
    std::uint32_t waitHere(const std::function<bool()>& waiting, std::chrono::steady_clock::time_point lookUntil,
        std::chrono::steady_clock::time_point deadline);
    void handleEvents(std::uint32_t events);
    // Arms the registration for the next event, when it is one-shot or should change mode, and the
    // channel goes on. `disarmed`: a one-shot delivery was served.
    void rearm(bool disarmed, bool frameUnderWay);
    // Sets the events watched for the mode, which also arms a one-shot registration.
    void arm(bool frameUnderWay);
    // Arms a channel whose reading is held: for room to write alone, when output waits; else leaves it.
    void armHeld();
    // Lets go of the channel unless events wait that this turn must take first.
    bool letGoUnlessEventsWait(bool turnSpent);
    // Ends the channel after a handler threw out of serve, and lets go of it.
    void letGoAfterThrow();
    void requestEndLocked(EndReason reason);
    // Until the socket is drained; to its end where the peer hung up.
    void readAvailable(bool toTheEnd);
    // Hands the frames the reader holds whole to the frame handler; false when the channel ends, its
    // end is requested, or its turn is spent.
    bool handFrames();
    bool bytesWaiting() const;
    // Writes what the socket takes. Called with m_mutex held. Returns false on a write error.
    bool flushLocked();
    void updateInterestLocked();
    void end(EndReason reason);
    // Logs that a frame could not be read for want of memory, and ends the channel.
    void endForWantOfMemory();

    UniqueFd m_fd;
    std::string m_label;
    // Set once by start (under m_mutex); read without the lock when arming again.
    std::atomic<std::uint64_t> m_loopId { 0 };

    std::mutex m_mutex;
    std::deque<Outgoing> m_outgoing;
    // What m_outgoing holds (heldBy).
    std::size_t m_queuedBytes = 0;
    // What the answers in m_outgoing hold: written under m_mutex, read without it by the serving thread.
    std::atomic<std::size_t> m_answerBytes { 0 };
    // Set by the serving thread when it stopped reading for its answers, to the resume made ready for
    // it; taken by the write that brings them below the bound, or the call that raises it, which posts
    // it. The serving thread's resume for the next hold.
    std::atomic<XPCIOLoop::Prepared*> m_answersResume { nullptr };
    std::unique_ptr<XPCIOLoop::Prepared> m_spareAnswersResume;
    // Frames handed on that are still to be answered (HandedOn::m_answers).
    std::atomic<int> m_answersHandedOn { 0 };
    // Whether a look at the hold for the answers is due; when (pacingNow) the hold set now was set,
    // the answers last came to the higher bound, and this end last came to await replies.
    std::atomic<bool> m_answersHoldWatched { false };
    std::atomic<std::int64_t> m_answersHeldAt { 0 };
    std::atomic<std::int64_t> m_answerBytesPastAt { 0 };
    std::atomic<std::int64_t> m_awaitsRepliesAt { 0 };
    // The end's block, posted by the first request for the end (requestEndLocked).
    XPCIOLoop::Prepared m_endRequest;
    std::atomic<bool> m_awaitsReplies { false };
    // Written under m_mutex; read without it when arming again.
    std::atomic<bool> m_watchingWrites { false };
    // Written under m_mutex; read without it on the loop's path, which must not wait for a sender.
    std::atomic<bool> m_ending { false };
    EndReason m_endReason = EndReason::failed;
    bool m_started = false;
    // Whether the serving thread left a frame half read (then the channel is watched one-shot).
    std::atomic<bool> m_frameUnderWay { false };
    // Events waiting for the thread that serves the channel, and kServing while one does.
    std::atomic<std::uint32_t> m_pendingEvents { 0 };
    // While a waiting thread serves the channel and sleeps on its socket, events the loop takes for it
    // are left to it and it is woken through this descriptor (made on the first wait, kept to the end).
    UniqueFd m_waiterWake;
    std::atomic<int> m_waiterWakeFd { -1 };
    std::atomic<bool> m_waiterSleeps { false };
    // Whether a waiting thread looks for its answer before it sleeps; only the thread that claimed the
    // channel.
    XPCWaitLook m_look;

    // Only the thread serving the channel.
    Handlers m_handlers;
    // What the waiting thread that serves the channel gave serveClaimedWhile, while it serves; else none.
    Wait* m_wait = nullptr;
    // Whether that thread still waits; none for a loop thread.
    const std::function<bool()>* m_waiting = nullptr;
    XPCFrameReader m_reader;
    std::shared_ptr<XPCUnfinishedFrameBudget> m_budget;
    std::size_t m_charged = 0;
    std::vector<std::uint8_t> m_readBuffer;
    std::vector<UniqueFd> m_receivedFds;
    bool m_ended = false;
    // What is left of the serving thread's turn, and whether it ran out with bytes maybe still unread.
    int m_framesLeft = 0;
    int m_readsLeft = 0;
    std::size_t m_bytesLeft = 0;
    bool m_turnSpent = false;
    // Whether the turn's first frame may run on a loop thread: not on one that runs posted blocks.
    bool m_mayRunFirstHere = false;
    // Whether reading stopped for the frames handed on or the answers unwritten (then the channel is
    // not armed for reading again until they fall below their bound). Mirrored for senders, which arm
    // the socket for writing: not for reading while it is held.
    bool m_held = false;
    std::atomic<bool> m_readingHeld { false };
    std::atomic<int> m_framesHandedOn { 0 };
    // Set by the serving thread when it stopped reading for the frames handed on, to the resume made
    // ready for it; taken by the frame let go that brings them to framesHandedOnToResume, which posts it.
    std::atomic<XPCIOLoop::Prepared*> m_framesResume { nullptr };
    // The serving thread's resume, ready for the next hold.
    std::unique_ptr<XPCIOLoop::Prepared> m_spareFramesResume;
};

} // namespace platform::detail
