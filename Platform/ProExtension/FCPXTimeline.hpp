#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchSource.hpp"
#include "Platform/Media/CMTime.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// What the video editor tells an extension about its timeline. Every callback is optional.
// Callbacks arrive on the host's own notification queue, never on the caller's thread.
class FCPXTimelineObserver {
public:
    virtual ~FCPXTimelineObserver() = default;
    virtual void playheadTimeChanged() { }
    virtual void sequenceTimeRangeChanged() { }
    virtual void activeSequenceChanged() { }
};

// The editor's open timeline, simulated: a sequence range, a playhead at a timescale, and playback
// in real time. Safe to use from any thread.
class FCPXTimeline : public std::enable_shared_from_this<FCPXTimeline> {
public:
    // A sequence starting at `start` seconds lasting `duration` seconds, with the playhead at the
    // start, at `timescale` units per second.
    static std::shared_ptr<FCPXTimeline> make(
        double start = 3600, double duration = 600, std::int32_t timescale = 2400);
    ~FCPXTimeline();

    CMTime playheadTime() const;
    CMTimeRange sequenceTimeRange() const;
    // Moves the playhead (clamped into the sequence); observers hear of it when it changed.
    void movePlayheadTo(CMTime time);

    // Observers are held weakly; adding one twice keeps one entry.
    void addTimelineObserver(const std::shared_ptr<FCPXTimelineObserver>& observer);
    void removeTimelineObserver(const std::shared_ptr<FCPXTimelineObserver>& observer);

    // The simulation's controls (host window, tests).
    void setSequenceTimeRange(CMTimeRange range);
    void play();
    void stop();
    bool isPlaying() const;
    std::int32_t timescale() const;
    // Playback tick interval in seconds (default 1/30 s).
    void setPlaybackInterval(double seconds);
    // Tells observers the active sequence changed.
    void notifyActiveSequenceChanged();
    // When the playhead last changed; observers hear of it later, on their queue.
    DispatchTime playheadChangeTime() const;

    // The queue observers are called on; tests can sync on it to wait for pending callbacks.
    const std::shared_ptr<DispatchQueue>& notificationQueue() const { return m_queue; }

private:
    FCPXTimeline(CMTimeRange range, std::int32_t timescale);
    void notify(void (FCPXTimelineObserver::*callback)());
    void advancePlayback();

    mutable std::mutex m_mutex;
    CMTimeRange m_range;
    CMTime m_playhead;
    DispatchTime m_playheadChangeTime;
    std::int32_t m_timescale;
    bool m_playing = false;
    double m_playbackInterval = 1.0 / 30;
    DispatchTime m_lastTick;
    std::vector<std::weak_ptr<FCPXTimelineObserver>> m_observers;
    std::shared_ptr<DispatchQueue> m_queue;
    std::shared_ptr<DispatchSourceTimer> m_playbackTimer;
};

} // namespace platform
