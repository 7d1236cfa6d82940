#pragma once

#include "Platform/Media/CMTime.hpp"

#include <cstdint>
#include <optional>

namespace MUVFCPXWorkflowExtensionUI {

// The sync timer never ticks faster than one frame at 60 frames per second.
inline constexpr double minimumSyncInterval = 100.0 / 6000.0;
// Allowed lateness of a sync tick, in milliseconds, so the system may coalesce ticks.
inline constexpr int syncTimerLeeway = 100;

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
class PlayheadSync {
public:
    // The editor's playhead as read without a report of a move (connecting, a new sequence or range);
    // nothing without a timeline.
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

    // The stamp of a playhead request sent now.
    std::uint64_t requestStamp() const { return m_localMoves; }

    enum class Reply {
        stale, // asked for before the latest local move
        hostMovedUnreported, // the editor's playhead moved and its report is still to come
        unchanged, // the main application's playhead stands where it stood at the last reply applied
        alreadyThere, // new, but the editor's playhead already stands there
        move, // new: move the editor's playhead, then tell `replyMoved`
    };
    // A reply to the request stamped `stamp` says the main application stands at `time`. `standing` is
    // the editor's playhead now, `target` where `time` puts it (nothing before its timescale is known).
    Reply replyArrived(std::uint64_t stamp, double time, std::optional<platform::CMTime> standing,
        std::optional<platform::CMTime> target);
    // The editor's playhead went to `hostTime` for the reply just decided, or could not move (nothing):
    // then the next reply with the same time tries again.
    void replyMoved(std::optional<platform::CMTime> hostTime);

    // The main application's time applied last; forgotten on a new link.
    std::optional<double> lastSetRemoteTime() const { return m_lastSetRemoteTime; }
    void setLastSetRemoteTime(std::optional<double> time) { m_lastSetRemoteTime = time; }

private:
    std::uint64_t m_localMoves = 0;
    std::optional<double> m_lastSetRemoteTime;
    // Where the editor's playhead stands as far as the panel knows: last reported, read or put there.
    std::optional<platform::CMTime> m_hostPlayhead;
};

} // namespace MUVFCPXWorkflowExtensionUI
