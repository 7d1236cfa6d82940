#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include <cmath>
#include <limits>

namespace MUVFCPXWorkflowExtensionUI {

namespace Log = QRVKUtils::Log;

std::optional<double> syncTimerInterval(const platform::CMTime& frameDuration)
{
    if (frameDuration.timescale < 1)
        return std::nullopt;
    double interval = static_cast<double>(frameDuration.value) / static_cast<double>(frameDuration.timescale);
    return interval < minimumSyncInterval ? minimumSyncInterval : interval;
}

PlayheadSyncState::PlayheadSyncState()
    : m_lastSetRemoteTime(std::numeric_limits<double>::quiet_NaN())
{
}

std::optional<double> PlayheadSyncState::lastSetRemoteTime() const
{
    double time = m_lastSetRemoteTime.load();
    if (std::isnan(time))
        return std::nullopt;
    return time;
}

bool PlayheadSyncState::recordRemotePlayhead(double time, std::int64_t playState)
{
    if (!std::isfinite(time)) {
        Log::error("Refusing a remote playhead time that is not finite:", time);
        return false;
    }
    double last = m_lastSetRemoteTime.load();
    do {
        if (last == time)
            return false;
    } while (!m_lastSetRemoteTime.compare_exchange_weak(last, time));
    m_lastRecordedRemotePlayState.store(playState);
    return true;
}

} // namespace MUVFCPXWorkflowExtensionUI
