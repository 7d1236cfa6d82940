#pragma once

#include "Platform/Media/CMTime.hpp"

#include <cstdint>
#include <optional>

namespace MUVFCPXWorkflowExtensionUI {

// The sync timer never ticks faster than one frame at 60 frames per second.
inline constexpr double minimumSyncInterval = 100.0 / 6000.0;
// Allowed lateness of a sync tick, in milliseconds, so the system may coalesce ticks.
inline constexpr int syncTimerLeeway = 100;
// How long a tick's thread waits for the main application's answer to its request, reading it off the
// link itself rather than waking a thread of the link for it: far above a round trip on a busy
// machine, far below a tick. A later answer comes through the link's threads.
inline constexpr double syncReplyWait = 0.004;

// The sync timer's interval for one frame of the main application: the frame's seconds, raised to
// the 60 frames-per-second floor; nothing for a time whose timescale is below 1.
std::optional<double> syncTimerInterval(const platform::CMTime& frameDuration);

// What the panel knows of the two playheads, and the decisions taken from it. The panel's sync
// (PlayheadSyncController) keeps one on its serial queue, where the editor's reports, the main
// application's replies, the ticks and the scrubber's moves meet in the order they arrived; nothing here
// locks or calls out.
//
// A playhead request is stamped with the count of local moves (the editor's playhead moved by the user,
// the scrubber) sent before it. A reply to a request older than the latest local move was answered from
// before the main application heard of that move, and would pull the editor's playhead back: it is
// dropped. The editor reports a move without saying who made it, so its report of a move the panel
// made is known by the playhead standing where the panel put it.
//
// One request is awaited at a time: a tick that finds one waiting sends none, so a main application
// that stops answering (its link still reading) is not sent a request a tick. One unanswered for
// `ticksBeforeGivingUp` ticks is given up, the link forgetting it too (PlayheadSyncController), and a new
// one goes: requests left unanswered never fill the calls the link keeps waiting.
class PlayheadSync {
public:
    static constexpr int ticksBeforeGivingUp = 20;

    struct Request {
        std::uint64_t number = 0;
        std::uint64_t localMoves = 0; // the stamp: local moves sent before it
    };

    // The link to a main application starts: the editor's playhead stands at `hostPlayhead` (nothing
    // without a timeline); nothing of an earlier link is awaited, and the next reply brings the editor's
    // playhead to the main application's.
    void linkStarted(std::optional<platform::CMTime> hostPlayhead);
    // Sync is turned on: the main application leads, as on a new link, so the next reply brings the
    // editor's playhead to it even where the main application has not moved since the last reply.
    void syncTurnedOn() { m_lastSetRemoteTime = std::nullopt; }

    // The editor's playhead as read without a report of a move (a new sequence or range); nothing
    // without a timeline.
    void hostPlayheadRead(std::optional<platform::CMTime> time) { m_hostPlayhead = time; }

    // What becomes of the editor's report of a move the panel made: skipped (the sync's reports), or
    // sent like any other (the play button tells the main application where the editor stands).
    enum class Echo { skipped, sent };
    // The editor reports its playhead at `time`: answers whether that is a move to send on. It is
    // not when the playhead stands where the panel knows it, which is the report of the panel's own
    // move, and `echo` skips those.
    bool hostReported(const platform::CMTime& time, Echo echo);

    // The panel sends a move of its own (the scrubber); `hostTime` is where it puts the editor's
    // playhead, when it does.
    void movedLocally(std::optional<platform::CMTime> hostTime);

    // A tick: the request to send, or nothing while one is awaited.
    std::optional<Request> tick();
    // A request sent whatever is awaited (after a command: a person's clicks are few); the one awaited.
    Request request();
    // What a request sent now would be; for a reply that answers no request of the panel's.
    Request current() const { return { m_requests, m_localMoves }; }
    // A reply to `request` came in, applied or not: it, or a later one, is no longer awaited.
    void answered(const Request& request);

    enum class Reply {
        stale, // asked for before the latest local move
        hostMovedUnreported, // the editor's playhead moved and its report is still to come
        unchanged, // the main application's playhead stands where it stood at the last reply applied
        alreadyThere, // new, but the editor's playhead already stands there
        move, // new: move the editor's playhead, then tell `replyMoved`
    };
    // A reply to `request` says the main application stands at `time`. `standing` is the editor's
    // playhead now, `target` where `time` puts it (nothing before its timescale is known).
    Reply replyArrived(const Request& request, double time, std::optional<platform::CMTime> standing,
        std::optional<platform::CMTime> target);
    // The editor's playhead went to `hostTime` for the reply just decided, which said `playState`; or
    // it could not move (nothing): then the next reply with the same time tries again.
    void replyMoved(std::optional<platform::CMTime> hostTime, std::int64_t playState);

    // Whether a reply to `request` was asked for before the latest local move.
    bool isStale(const Request& request) const { return request.localMoves < m_localMoves; }

    // The panel sent a command that plays, stops or moves the main application: replies to requests
    // sent before it tell a play state the command may have changed.
    void commandSent();
    // A reply to `request` says the main application's play state: answers whether it plays, where
    // that is to be shown (it counts, and differs from what was shown since the last command).
    std::optional<bool> playStateArrived(const Request& request, std::int64_t playState);

    // The main application's time applied last, and its play state then.
    std::optional<double> lastSetRemoteTime() const { return m_lastSetRemoteTime; }
    std::int64_t lastRecordedRemotePlayState() const { return m_lastRecordedRemotePlayState; }
    // The request awaited, by number.
    std::optional<std::uint64_t> awaitedRequest() const { return m_awaited; }

private:
    std::uint64_t m_localMoves = 0;
    std::optional<double> m_lastSetRemoteTime;
    std::int64_t m_lastRecordedRemotePlayState = 0;
    // Where the editor's playhead stands as far as the panel knows: last reported, read or put there.
    std::optional<platform::CMTime> m_hostPlayhead;
    std::uint64_t m_requests = 0;
    std::optional<std::uint64_t> m_awaited;
    // Replies to requests numbered from here tell the play state; what they told last.
    std::uint64_t m_playStateFrom = 0;
    std::optional<bool> m_shownPlaying;
    int m_ticksWaited = 0;
};

} // namespace MUVFCPXWorkflowExtensionUI
