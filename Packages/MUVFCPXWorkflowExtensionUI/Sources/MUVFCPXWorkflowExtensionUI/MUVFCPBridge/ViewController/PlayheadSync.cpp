#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"

namespace MUVFCPXWorkflowExtensionUI {

using platform::CMTime;

std::optional<double> syncTimerInterval(const CMTime& frameDuration)
{
    if (frameDuration.timescale < 1)
        return std::nullopt;
    double interval = static_cast<double>(frameDuration.value) / static_cast<double>(frameDuration.timescale);
    return interval < minimumSyncInterval ? minimumSyncInterval : interval;
}

bool PlayheadSync::hostReported(const CMTime& time, Echo echo)
{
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

PlayheadSync::Reply PlayheadSync::replyArrived(
    std::uint64_t stamp, double time, std::optional<CMTime> standing, std::optional<CMTime> target)
{
    if (stamp < m_localMoves)
        return Reply::stale;
    // The user moved the editor's playhead and the report that sends the move on has not come yet:
    // applied, this reply would take the playhead back and the report would read the panel's move.
    if (standing && m_hostPlayhead && *standing != *m_hostPlayhead)
        return Reply::hostMovedUnreported;
    if (m_lastSetRemoteTime == time)
        return Reply::unchanged;
    m_lastSetRemoteTime = time;
    if (standing && target && *standing == *target)
        return Reply::alreadyThere;
    return Reply::move;
}

void PlayheadSync::replyMoved(std::optional<CMTime> hostTime)
{
    if (hostTime)
        m_hostPlayhead = hostTime;
    else
        m_lastSetRemoteTime = std::nullopt;
}

} // namespace MUVFCPXWorkflowExtensionUI
