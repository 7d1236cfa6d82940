#pragma once

#include "Platform/Media/CMTime.hpp"

#include <atomic>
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

// The sync fields that the main thread shares with the sync timer's queue and the link's reply
// queue. Each is one word with one writer, so plain atomics do: neither the tick nor the reply ever
// waits for the main thread.
class PlayheadSyncState {
public:
    PlayheadSyncState();

    bool timelineSync() const { return m_timelineSync.load(); }
    void setTimelineSync(bool on) { m_timelineSync.store(on); }

    bool remoteIsPlaying() const { return m_remoteIsPlaying.load(); }
    void setRemoteIsPlaying(bool playing) { m_remoteIsPlaying.store(playing); }

    // The last main-application time applied to the host; never cleared once set.
    std::optional<double> lastSetRemoteTime() const;
    std::int64_t lastRecordedRemotePlayState() const { return m_lastRecordedRemotePlayState.load(); }

    // Records a playhead reply unless its time equals the last one recorded; answers whether the
    // time is new and so must be applied. A time that is not finite is refused (logged).
    bool recordRemotePlayhead(double time, std::int64_t playState);

private:
    std::atomic<bool> m_timelineSync { true };
    std::atomic<bool> m_remoteIsPlaying { false };
    // Not-a-number while absent: a recorded time is always finite.
    std::atomic<double> m_lastSetRemoteTime;
    std::atomic<std::int64_t> m_lastRecordedRemotePlayState { 0 };
};

} // namespace MUVFCPXWorkflowExtensionUI
