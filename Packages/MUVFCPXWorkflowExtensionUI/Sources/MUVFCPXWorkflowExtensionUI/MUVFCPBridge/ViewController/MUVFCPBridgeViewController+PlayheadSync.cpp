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
    if (!timelineScrubberView || timelineScrubberView->isDragging())
        return;
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    if (!timeline)
        return;
    const CMTime time = timeline->playheadTime();
    const auto kept = fcpTimescale();
    if (!kept || *kept != time.timescale) {
        Log::debug("playheadTimeChanged, setting fcpTimescale");
        setFcpTimescale(time.timescale);
    }
    // The host reports the moves the panel makes for the main application's playhead too. Sending
    // that time back would pull a playing main application back to where it was a tick ago, so the
    // host time that the last applied reply produced is not sent on. This skip goes beyond "one
    // message per host callback" on purpose: it was decided when sync was built, for playback.
    const auto applied = lastSetRemoteTime();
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

void MUVFCPBridgeViewController::sequenceTimeRangeChanged()
{
    Log::debug("sequenceTimeRangeChanged", fcpDuration());
}

void MUVFCPBridgeViewController::activeSequenceChanged()
{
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
    const auto last = lastSetRemoteTime();
    if (last && *last == time)
        return;
    // Recorded before the move, so that the host's report of this very move is known as its echo;
    // forgotten when the host's playhead could not move (no timeline, or its timescale not known
    // yet), so that the next tick moves it to where the main application stands.
    setLastSetRemoteTime(time);
    if (moveFCPPlayhead(time))
        setLastRecordedRemotePlayState(playState);
    else
        setLastSetRemoteTime(std::nullopt);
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
