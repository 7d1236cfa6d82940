// Playhead sync between the video editor and the main application: the host's playhead callbacks go
// out as moves, the sync timer's ticks bring the main application's playhead back, and scrubbing
// moves both. The state lives on the sync queue (PlayheadSync); every entry point goes there.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"
#include "QRVKTime/Utilities/Timers/TimerFactory.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/MainQueueReleased.hpp"

#include <cassert>
#include <cmath>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;

void MUVFCPBridgeViewController::onSyncQueue(std::function<void(MUVFCPBridgeViewController&)> block)
{
    if (m_syncQueue->isCurrent()) {
        block(*this);
        return;
    }
    if (isMainThread()) {
        m_syncQueue->sync([&] { block(*this); });
        return;
    }
    // Holds the panel while the block waits, and lets go of it on the main thread.
    m_syncQueue->async([self = MainQueueReleased(self()), block = std::move(block)] { block(*self); });
}

void MUVFCPBridgeViewController::playheadTimeChanged()
{
    onSyncQueue([](MUVFCPBridgeViewController& self) { self.reportHostPlayhead(true); });
}

std::optional<CMTime> MUVFCPBridgeViewController::hostPlayheadTime()
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    return timeline ? std::optional(timeline->playheadTime()) : std::nullopt;
}

std::optional<CMTime> MUVFCPBridgeViewController::hostTimeFor(double relativeTime)
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    const auto timescale = fcpTimescale();
    if (!timeline || !timescale)
        return std::nullopt;
    return CMTime::makeWithSeconds(timeline->sequenceTimeRange().start.seconds() + relativeTime, *timescale);
}

void MUVFCPBridgeViewController::reportHostPlayhead(bool skippingEcho)
{
    assert(m_syncQueue->isCurrent());
    if (!timelineScrubberView || timelineScrubberView->isDragging())
        return;
    const auto time = hostPlayheadTime();
    if (!time)
        return;
    const auto kept = fcpTimescale();
    if (!kept || *kept != time->timescale) {
        Log::debug("playheadTimeChanged, setting fcpTimescale");
        setFcpTimescale(time->timescale);
    }
    // The host reports the moves the panel makes for the main application's playhead too. Sending
    // that time back would pull a playing main application back to where it was a tick ago, so a
    // report of the playhead where the panel put it is not sent on. This skip goes beyond "one
    // message per host callback" on purpose: it was decided when sync was built, for playback.
    if (m_playheadSync.hostReported(*time, !skippingEcho))
        sendPlayheadToRemote(*time);
}

void MUVFCPBridgeViewController::learnHostTimescale()
{
    const auto time = hostPlayheadTime();
    if (time && time->timescale > 0)
        setFcpTimescale(time->timescale);
}

void MUVFCPBridgeViewController::readHostPlayhead()
{
    assert(m_syncQueue->isCurrent());
    m_playheadSync.hostPlayheadRead(hostPlayheadTime());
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
    onSyncQueue([](MUVFCPBridgeViewController& self) { self.readHostPlayhead(); });
    Log::debug("sequenceTimeRangeChanged", fcpDuration());
}

void MUVFCPBridgeViewController::activeSequenceChanged()
{
    onSyncQueue([](MUVFCPBridgeViewController& self) { self.readHostPlayhead(); });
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
    onSyncQueue([](MUVFCPBridgeViewController& self) { self.requestRemotePlayhead(); });
}

void MUVFCPBridgeViewController::updatePlayheadFromRemote()
{
    syncTimerFired();
}

void MUVFCPBridgeViewController::requestRemotePlayhead()
{
    assert(m_syncQueue->isCurrent());
    auto proxy = remoteProxy();
    if (!proxy)
        return;
    proxy->muvRemotePlayheadTimeWithCompletionHandler(
        [self = MainQueueReleased(self()), stamp = m_playheadSync.requestStamp()](
            double time, std::int64_t playState) { self->updateFCPPlayhead(time, playState, stamp); });
}

void MUVFCPBridgeViewController::updateFCPPlayhead(
    double time, std::int64_t playState, std::optional<std::uint64_t> stamp)
{
    if (!std::isfinite(time)) {
        Log::error("Invalid remote playhead time:", time);
        return;
    }
    onSyncQueue([time, playState, stamp](MUVFCPBridgeViewController& self) {
        auto& sync = self.m_playheadSync;
        const auto target = self.hostTimeFor(time);
        switch (sync.replyArrived(stamp.value_or(sync.requestStamp()), time, self.hostPlayheadTime(), target)) {
        case PlayheadSync::Reply::stale:
        case PlayheadSync::Reply::hostMovedUnreported:
        case PlayheadSync::Reply::unchanged:
            return;
        case PlayheadSync::Reply::alreadyThere:
            // A move of the user's that comes in meanwhile stands.
            sync.replyMoved(target);
            self.setLastRecordedRemotePlayState(playState);
            break;
        case PlayheadSync::Reply::move:
            // Recorded once the host took the move, so that its report of this very move is known as
            // the panel's own; when the host's playhead could not move (no timeline, or its timescale
            // not known yet), the next tick moves it to where the main application stands.
            if (self.moveFCPPlayhead(time)) {
                sync.replyMoved(target);
                self.setLastRecordedRemotePlayState(playState);
            } else {
                sync.replyMoved(std::nullopt);
            }
            break;
        }
        if (self.timelineScrubberView)
            self.timelineScrubberView->update(time);
    });
}

void MUVFCPBridgeViewController::handleScrubberEvent(const VURIV::TimelineScrubberView::Event& event)
{
    using Kind = VURIV::TimelineScrubberView::Event::Kind;
    if (event.kind == Kind::completed)
        return;
    onSyncQueue([event](MUVFCPBridgeViewController& self) {
        const bool moving = event.kind == Kind::updated;
        const auto target = moving ? self.hostTimeFor(event.time) : std::nullopt;
        self.m_playheadSync.movedLocally(target);
        if (self.timelineSync()) {
            if (auto proxy = self.remoteProxy())
                proxy->muvRemoteMovePlayheadTo(event.time);
        }
        if (moving && !self.moveFCPPlayhead(event.time))
            self.m_playheadSync.hostPlayheadRead(self.hostPlayheadTime());
    });
}

} // namespace MUVFCPXWorkflowExtensionUI
