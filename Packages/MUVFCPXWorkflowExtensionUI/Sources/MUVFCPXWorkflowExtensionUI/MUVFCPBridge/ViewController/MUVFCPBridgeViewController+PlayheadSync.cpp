// Playhead sync between the video editor and the main application: the host's playhead callbacks go
// out as moves, the sync timer's ticks bring the main application's playhead back, and scrubbing
// moves both.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"
#include "QRVKTime/Utilities/Timers/TimerFactory.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/MainQueueReleased.hpp"

#include <cmath>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;

void MUVFCPBridgeViewController::playheadTimeChanged()
{
    reportHostPlayhead(true);
}

void MUVFCPBridgeViewController::reportHostPlayhead(bool skippingEcho)
{
    // Seen whether or not it goes on: playhead replies wait for every move of the host's to be seen.
    const auto seen = noteHostPlayhead();
    if (!seen || !timelineScrubberView || timelineScrubberView->isDragging())
        return;
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    if (!timeline)
        return;
    const CMTime time = seen->time;
    const auto kept = fcpTimescale();
    if (!kept || *kept != time.timescale) {
        Log::debug("playheadTimeChanged, setting fcpTimescale");
        setFcpTimescale(time.timescale);
    }
    // The host reports the moves the panel makes for the main application's playhead too. Sending
    // that time back would pull a playing main application back to where it was a tick ago, so the
    // host time that the last applied reply produced is not sent on. This skip goes beyond "one
    // message per host callback" on purpose: it was decided when sync was built, for playback.
    const auto& applied = seen->applied;
    if (skippingEcho && applied
        && time == CMTime::makeWithSeconds(timeline->sequenceTimeRange().start.seconds() + *applied, time.timescale))
        return;
    sendPlayheadToRemote(time);
}

void MUVFCPBridgeViewController::learnHostTimescale()
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    if (!timeline)
        return;
    const auto timescale = timeline->playheadTime().timescale;
    if (timescale > 0)
        setFcpTimescale(timescale);
}

std::optional<MUVFCPBridgeViewController::SeenPlayhead> MUVFCPBridgeViewController::noteHostPlayhead()
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    // Read under the lock that a playhead reply holds over its move: of two callbacks, the one that
    // keeps its time last read it last, and a callback reads the reply's move with the reply's time.
    std::lock_guard lock(m_syncStateMutex);
    m_hostPlayheadSeen = timeline ? std::optional(timeline->playheadTime()) : std::nullopt;
    if (!m_hostPlayheadSeen)
        return std::nullopt;
    return SeenPlayhead { *m_hostPlayheadSeen, m_lastSetRemoteTime };
}

void MUVFCPBridgeViewController::sendPlayheadToRemote(CMTime time)
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    if (!timeline)
        return;
    const double relative = (time - timeline->sequenceTimeRange().start).seconds();
    if (!std::isfinite(relative)) {
        Log::error("Invalid playhead time:", time);
        return;
    }
    if (!timelineSync())
        return;
    if (auto proxy = remoteProxy())
        proxy->muvRemoteMovePlayheadTo(relative);
}

// A new range or sequence may put the playhead elsewhere without a playhead callback.
void MUVFCPBridgeViewController::sequenceTimeRangeChanged()
{
    noteHostPlayhead();
    Log::debug("sequenceTimeRangeChanged", fcpDuration());
}

void MUVFCPBridgeViewController::activeSequenceChanged()
{
    noteHostPlayhead();
    Log::debug("activeSequenceChanged");
}

void MUVFCPBridgeViewController::updateSyncTimer(CMTime cmTime)
{
    const auto interval = syncTimerInterval(cmTime);
    if (!interval)
        return;
    if (m_syncTimer && m_syncTimer->timeInterval() == *interval) {
        Log::debug("No change in frame rate:", *interval);
        return;
    }
    if (auto old = std::exchange(m_syncTimer, nullptr))
        old->suspend();
    Log::debug("syncTimer set to", *interval, "fps");
    auto timer = QRVKTime::TimerFactory::createTimer(
        QRVKTime::TimerFactory::TimerType::repeating(*interval, DispatchQoS::default_(), syncTimerLeeway));
    m_syncTimer = timer;
    // The tick holds the panel only while it runs, and lets go of it on the main thread: a tick that
    // outlives the panel's last other owner must not tear the panel's views down on the timer's queue.
    timer->setEventHandler([weak = weakSelf()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->syncTimerFired();
        DispatchQueue::main()->async([self = std::move(self)] {});
    });
    if (timelineSync())
        timer->resume();
}

void MUVFCPBridgeViewController::syncTimerFired()
{
    if (!timelineSync())
        return;
    auto proxy = remoteProxy();
    if (!proxy)
        return;
    proxy->muvRemotePlayheadTimeWithCompletionHandler(
        [self = MainQueueReleased(self())](
            double time, std::int64_t playState) { self->updateFCPPlayhead(time, playState); });
}

void MUVFCPBridgeViewController::updatePlayheadFromRemote()
{
    syncTimerFired();
}

void MUVFCPBridgeViewController::updateFCPPlayhead(double time, std::int64_t playState)
{
    if (!std::isfinite(time)) {
        Log::error("Invalid remote playhead time:", time);
        return;
    }
    {
        // Held over the move, so that a host callback reads the playhead either before it or after
        // it with the time that makes it an echo.
        std::lock_guard lock(m_syncStateMutex);
        if (m_lastSetRemoteTime == time)
            return;
        auto host = fcp();
        auto timeline = host ? host->timeline() : nullptr;
        const auto standing = timeline ? std::optional(timeline->playheadTime()) : std::nullopt;
        // The host's playhead moved since it was last seen (the user moved it) and the callback that
        // sends that move on has not run yet. This reply was asked for before the main application
        // heard of the move: applied, it would take the playhead back, and the callback would read
        // the panel's own move and drop it as an echo. The replies after that callback apply.
        if (standing && m_hostPlayheadSeen && *standing != *m_hostPlayheadSeen)
            return;
        // Recorded before the move, so that the host's report of this very move is known as its echo;
        // forgotten when the host's playhead could not move (no timeline, or its timescale not known
        // yet), so that the next tick moves it to where the main application stands.
        m_lastSetRemoteTime = time;
        const auto timescale = fcpTimescale();
        // A playhead already there is left alone: a move of the user's that comes in meanwhile stands.
        const bool there = standing && timescale
            && *standing == CMTime::makeWithSeconds(timeline->sequenceTimeRange().start.seconds() + time, *timescale);
        if (there || moveFCPPlayhead(time))
            setLastRecordedRemotePlayState(playState);
        else
            m_lastSetRemoteTime = std::nullopt;
    }
    if (timelineScrubberView)
        timelineScrubberView->update(time);
}

void MUVFCPBridgeViewController::handleScrubberEvent(const VURIV::TimelineScrubberView::Event& event)
{
    using Kind = VURIV::TimelineScrubberView::Event::Kind;
    if (event.kind == Kind::completed)
        return;
    if (timelineSync()) {
        if (auto proxy = remoteProxy())
            proxy->muvRemoteMovePlayheadTo(event.time);
    }
    if (event.kind == Kind::updated)
        moveFCPPlayhead(event.time);
}

} // namespace MUVFCPXWorkflowExtensionUI
