/*
 * Simulates the editor's timeline. One mutex guards the range, playhead, timescale and playback
 * state. Each change that observers should hear of goes through notify, which posts an async block
 * on the timeline's own queue; the block copies the live observers under the lock and calls them
 * outside it. Playback runs a dispatch timer on that same queue, and its ticks advance the
 * playhead by measured elapsed time until the sequence end, where playback stops itself. Instances
 * must be held by shared_ptr, because notify and play call shared_from_this.
 */
#include "Platform/ProExtension/FCPXTimeline.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<FCPXTimeline> FCPXTimeline::make(double start, double duration, std::int32_t timescale)
{
    // A zero or negative timescale becomes 1, so make(0, 10, 0) builds its times at one unit per
    // second.
    timescale = std::max<std::int32_t>(timescale, 1);
    auto range
        = CMTimeRange::make(CMTime::makeWithSeconds(start, timescale), CMTime::makeWithSeconds(duration, timescale));
    // make_shared cannot reach the private constructor, so the object is built with new.
    return std::shared_ptr<FCPXTimeline>(new FCPXTimeline(range, timescale));
}

FCPXTimeline::FCPXTimeline(CMTimeRange range, std::int32_t timescale)
    : m_range(range)
    , m_playhead(range.start)
    , m_timescale(timescale)
    , m_queue(DispatchQueue::make("com.apple.FinalCut.extension-host", DispatchQoS::userInteractive()))
{
}

FCPXTimeline::~FCPXTimeline()
{
    // The timer's handler holds only a weak pointer; cancelling here ends ticks for a timeline
    // being destroyed.
    if (m_playbackTimer)
        m_playbackTimer->cancel();
}

CMTime FCPXTimeline::playheadTime() const
{
    std::lock_guard lock(m_mutex);
    return m_playhead;
}

CMTimeRange FCPXTimeline::sequenceTimeRange() const
{
    std::lock_guard lock(m_mutex);
    return m_range;
}

std::int32_t FCPXTimeline::timescale() const
{
    std::lock_guard lock(m_mutex);
    return m_timescale;
}

DispatchTime FCPXTimeline::playheadChangeTime() const
{
    std::lock_guard lock(m_mutex);
    return m_playheadChangeTime;
}

bool FCPXTimeline::isPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_playing;
}

void FCPXTimeline::movePlayheadTo(CMTime time)
{
    if (!time.isNumeric())
        return;
    {
        std::lock_guard lock(m_mutex);
        // The editor keeps its own timescale and its playhead inside the sequence.
        auto target = time.convertScale(m_timescale);
        target = std::clamp(target, m_range.start, m_range.end());
        // An unchanged playhead notifies no one, so repeated moves to the same spot stay silent.
        if (target == m_playhead)
            return;
        m_playhead = target;
        m_playheadChangeTime = DispatchTime::now();
    }
    // notify runs after the lock is released, because the block it posts takes the same mutex.
    notify(&FCPXTimelineObserver::playheadTimeChanged);
}

void FCPXTimeline::setSequenceTimeRange(CMTimeRange range)
{
    if (!range.isValid())
        return;
    {
        std::lock_guard lock(m_mutex);
        // The new range is kept at the timeline's own timescale and the playhead is pulled inside
        // it. Observers hear only sequenceTimeRangeChanged, even when the playhead moved as well.
        m_range = CMTimeRange::make(range.start.convertScale(m_timescale), range.duration.convertScale(m_timescale));
        const auto clamped = std::clamp(m_playhead, m_range.start, m_range.end());
        if (clamped != m_playhead) {
            m_playhead = clamped;
            m_playheadChangeTime = DispatchTime::now();
        }
    }
    notify(&FCPXTimelineObserver::sequenceTimeRangeChanged);
}

void FCPXTimeline::addTimelineObserver(const std::shared_ptr<FCPXTimelineObserver>& observer)
{
    if (!observer)
        return;
    std::lock_guard lock(m_mutex);
    // Expired entries are pruned on each add, so the list does not grow with dead observers.
    std::erase_if(m_observers, [](auto& weak) { return weak.expired(); });
    for (auto& existing : m_observers)
        if (existing.lock() == observer)
            return;
    m_observers.push_back(observer);
}

void FCPXTimeline::removeTimelineObserver(const std::shared_ptr<FCPXTimelineObserver>& observer)
{
    std::lock_guard lock(m_mutex);
    // Removal also drops any entry whose observer has expired.
    std::erase_if(m_observers, [&](auto& weak) {
        auto strong = weak.lock();
        return !strong || strong == observer;
    });
}

void FCPXTimeline::notify(void (FCPXTimelineObserver::*callback)())
{
    // A weak pointer lets the queued block outlive the timeline; if the timeline is gone when the
    // block runs, no observer is called.
    std::weak_ptr<FCPXTimeline> weakSelf = shared_from_this();
    m_queue->async([weakSelf, callback] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Observers are copied to strong pointers under the lock and called after it is released,
        // so a callback may call back into the timeline (playheadTime, say) without deadlocking on
        // m_mutex.
        std::vector<std::shared_ptr<FCPXTimelineObserver>> observers;
        {
            std::lock_guard lock(self->m_mutex);
            for (auto& weak : self->m_observers)
                if (auto observer = weak.lock())
                    observers.push_back(std::move(observer));
        }
        for (auto& observer : observers)
            ((*observer).*callback)();
    });
}

void FCPXTimeline::notifyActiveSequenceChanged()
{
    notify(&FCPXTimelineObserver::activeSequenceChanged);
}

void FCPXTimeline::setPlaybackInterval(double seconds)
{
    // The negated comparison also rejects NaN; zero, negative and infinite intervals are ignored.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return;
    std::lock_guard lock(m_mutex);
    // A new interval takes effect at the next play(); a timer that is already running keeps its
    // schedule.
    m_playbackInterval = seconds;
}

void FCPXTimeline::play()
{
    std::lock_guard lock(m_mutex);
    if (m_playing)
        return;
    m_playing = true;
    m_lastTick = DispatchTime::now();
    // The timer runs on m_queue, so ticks and observer callbacks are serialized on one queue.
    m_playbackTimer = DispatchSourceTimer::make(m_queue);
    std::weak_ptr<FCPXTimeline> weakSelf = shared_from_this();
    m_playbackTimer->setEventHandler([weakSelf] {
        if (auto self = weakSelf.lock())
            self->advancePlayback();
    });
    // The first tick comes one interval from now, then one each interval after; with the default
    // 1/30 s that is about every 33 ms.
    m_playbackTimer->schedule(DispatchTime::now() + m_playbackInterval, m_playbackInterval);
    m_playbackTimer->resume();
}

void FCPXTimeline::stop()
{
    std::shared_ptr<DispatchSourceTimer> timer;
    {
        std::lock_guard lock(m_mutex);
        m_playing = false;
        // The timer is taken out under the lock and cancelled outside it.
        timer = std::move(m_playbackTimer);
    }
    if (timer)
        timer->cancel();
}

// Advances the playhead by the real time since the last tick; stops at the end of the sequence.
void FCPXTimeline::advancePlayback()
{
    bool reachedEnd = false;
    {
        std::lock_guard lock(m_mutex);
        // A tick queued before stop() ran finds m_playing false and does nothing.
        if (!m_playing)
            return;
        auto now = DispatchTime::now();
        // The advance uses elapsed real time, not the nominal interval, so late ticks do not slow
        // playback. A tick 50 ms after the last one at timescale 2400 moves the playhead 120
        // units.
        double elapsed = std::chrono::duration<double>(now.uptime - m_lastTick.uptime).count();
        m_lastTick = now;
        auto next = m_playhead + CMTime::makeWithSeconds(elapsed, m_timescale);
        if (next >= m_range.end()) {
            next = m_range.end();
            reachedEnd = true;
        }
        m_playhead = next.convertScale(m_timescale);
        m_playheadChangeTime = now;
    }
    notify(&FCPXTimelineObserver::playheadTimeChanged);
    if (reachedEnd)
        stop();
}

} // namespace platform
