/*
 * Keeps the panel's record of both playheads and turns each report, tick and reply into a
 * decision, without locking or calling out. Each local move bumps a counter that stamps every
 * request, so a reply stamped before a later move is stale. Only one request is awaited at a time.
 * A reply goes through answered, playStateArrived and replyArrived, and a move is confirmed
 * through replyMoved.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"

namespace MUVFCPXWorkflowExtensionUI {

using platform::CMTime;

std::optional<double> syncTimerInterval(const CMTime& frameDuration)
{
    // A zero or negative timescale would divide by zero or flip the sign, so no interval is given.
    if (frameDuration.timescale < 1)
        return std::nullopt;
    double interval = static_cast<double>(frameDuration.value) / static_cast<double>(frameDuration.timescale);
    // For example, 1001/30000 gives about 0.0334 s, while 1/120 (0.0083 s) is raised to the floor
    // of about 0.0167 s.
    return interval < minimumSyncInterval ? minimumSyncInterval : interval;
}

void PlayheadSync::linkStarted(std::optional<CMTime> hostPlayhead)
{
    m_lastSetRemoteTime = std::nullopt;
    m_awaited = std::nullopt;
    m_hostPlayhead = hostPlayhead;
    m_shownPlaying = std::nullopt;
}

bool PlayheadSync::hostReported(const CMTime& time, Echo echo)
{
    // Only skipped echoes are dropped; an Echo::sent report at the same time still counts as a
    // local move.
    if (echo == Echo::skipped && m_hostPlayhead == time)
        return false;
    m_hostPlayhead = time;
    ++m_localMoves;
    return true;
}

void PlayheadSync::movedLocally(std::optional<CMTime> hostTime)
{
    ++m_localMoves;
    if (hostTime)
        m_hostPlayhead = hostTime;
}

std::optional<PlayheadSync::Request> PlayheadSync::tick()
{
    // With a request awaited, ticks 1 to 19 return nothing and tick 20 sends a new one, which
    // resets the count.
    if (m_awaited && ++m_ticksWaited < ticksBeforeGivingUp)
        return std::nullopt;
    return request();
}

PlayheadSync::Request PlayheadSync::request()
{
    m_awaited = ++m_requests;
    m_ticksWaited = 0;
    return current();
}

void PlayheadSync::answered(const Request& request)
{
    // A reply to the awaited request or a newer one ends the wait; a reply to an older one leaves
    // it.
    if (m_awaited && request.number >= *m_awaited)
        m_awaited = std::nullopt;
}

void PlayheadSync::commandSent()
{
    // Requests already numbered left before the command, so the play state in their replies is
    // ignored.
    m_playStateFrom = m_requests + 1;
    m_shownPlaying = std::nullopt;
}

std::optional<bool> PlayheadSync::playStateArrived(const Request& request, std::int64_t playState)
{
    if (request.number < m_playStateFrom)
        return std::nullopt;
    // Scrubbing in the main application is not playing.
    const bool playing = MUVXPC::playStateFromRawValue(playState) == MUVXPC::MUVRemotePlayState::playing;
    if (m_shownPlaying == playing)
        return std::nullopt;
    m_shownPlaying = playing;
    return playing;
}

PlayheadSync::Reply PlayheadSync::replyArrived(
    const Request& request, double time, std::optional<CMTime> standing, std::optional<CMTime> target)
{
    if (isStale(request))
        return Reply::stale;
    // The user moved the editor's playhead and the report that sends the move on has not come yet:
    // applied, this reply would take the playhead back and the report would read the panel's move.
    if (standing && m_hostPlayhead && *standing != *m_hostPlayhead)
        return Reply::hostMovedUnreported;
    if (m_lastSetRemoteTime == time)
        return Reply::unchanged;
    // This is recorded before the editor moves; replyMoved clears it on failure so the same time
    // is retried.
    m_lastSetRemoteTime = time;
    if (standing && target && *standing == *target)
        return Reply::alreadyThere;
    return Reply::move;
}

void PlayheadSync::replyMoved(std::optional<CMTime> hostTime, std::int64_t playState)
{
    if (!hostTime) {
        m_lastSetRemoteTime = std::nullopt;
        return;
    }
    m_hostPlayhead = hostTime;
    m_lastRecordedRemotePlayState = playState;
}

} // namespace MUVFCPXWorkflowExtensionUI
