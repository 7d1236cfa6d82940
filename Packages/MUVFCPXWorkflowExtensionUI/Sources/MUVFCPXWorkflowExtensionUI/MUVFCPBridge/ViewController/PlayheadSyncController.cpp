#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSyncController.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/ServiceHost.hpp"
#include "QRVKTime/Utilities/Timers/RepeatingTimer.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"

#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {

    constexpr std::int64_t unknownTimescale = std::numeric_limits<std::int64_t>::min();
    constexpr double noTime = std::numeric_limits<double>::quiet_NaN();

} // namespace

std::shared_ptr<PlayheadSyncController> PlayheadSyncController::make()
{
    return std::shared_ptr<PlayheadSyncController>(new PlayheadSyncController());
}

PlayheadSyncController::PlayheadSyncController()
    : m_queue(DispatchQueue::make("com.muvola.MUVFCPBridge.playheadSync", DispatchQoS::default_()))
    , m_hostTimescale(unknownTimescale)
    , m_lastSetRemoteTime(noTime)
{
}

PlayheadSyncController::~PlayheadSyncController() = default;

template <class Block> void PlayheadSyncController::enter(Block block)
{
    if (m_queue->isCurrent()) {
        block();
        return;
    }
    // The main thread only posts: it neither waits for the queue nor runs its work (calls into the
    // editor's host and the link).
    if (!isMainThread() && m_queue->runHereIfIdle(block))
        return;
    m_queue->async(std::move(block));
}

// MARK: - The timer and the switch, on the main thread

void PlayheadSyncController::updateTimer(const CMTime& frameDuration)
{
    assert(isMainThread());
    const auto interval = syncTimerInterval(frameDuration);
    if (!interval)
        return;
    if (m_timer && m_timer->timeInterval() == *interval) {
        Log::debug("No change in frame rate:", *interval);
        return;
    }
    if (auto old = std::exchange(m_timer, nullptr))
        old->suspend();
    Log::debug("syncTimer set to", *interval, "fps");
    // Its ticks are blocks of the sync queue: one that finds the queue idle runs on the timer's own
    // thread. The handler reaches the sync weakly, as the sync owns the timer.
    auto timer = QRVKTime::RepeatingTimer::makeOnQueue(*interval, syncTimerLeeway, m_queue);
    timer->setEventHandler([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->request();
    });
    m_timer = std::move(timer);
    if (isSyncing())
        m_timer->resume();
}

void PlayheadSyncController::releaseTimer()
{
    assert(isMainThread());
    // The timer's own release cancels it; a tick under way finishes on its own.
    if (auto timer = std::exchange(m_timer, nullptr))
        timer->dispose();
}

void PlayheadSyncController::setSyncing(bool syncing)
{
    assert(isMainThread());
    m_syncing = syncing;
    if (!m_timer)
        return;
    if (syncing)
        m_timer->resume();
    else
        m_timer->suspend();
}

void PlayheadSyncController::attachScrubber(std::function<void(double)> show)
{
    assert(isMainThread());
    m_show = std::move(show);
    enter([self = shared_from_this()] { self->m_hasScrubber = true; });
}

// MARK: - Any thread

std::optional<std::int32_t> PlayheadSyncController::hostTimescale() const
{
    const std::int64_t timescale = m_hostTimescale;
    if (timescale == unknownTimescale)
        return std::nullopt;
    return static_cast<std::int32_t>(timescale);
}

void PlayheadSyncController::setHostTimescale(std::optional<std::int32_t> timescale)
{
    m_hostTimescale = timescale ? std::int64_t { *timescale } : unknownTimescale;
}

std::optional<double> PlayheadSyncController::lastSetRemoteTime() const
{
    const double time = m_lastSetRemoteTime;
    return std::isnan(time) ? std::nullopt : std::optional(time);
}

void PlayheadSyncController::playheadTimeChanged()
{
    enter([self = shared_from_this()] { self->reportHostPlayhead(PlayheadSync::Echo::skipped); });
}

void PlayheadSyncController::sequenceTimeRangeChanged()
{
    readHostPlayhead();
    auto timeline = hostTimeline();
    Log::debug("sequenceTimeRangeChanged", timeline ? timeline->sequenceTimeRange().duration.seconds() : 0.0);
}

void PlayheadSyncController::activeSequenceChanged()
{
    readHostPlayhead();
    Log::debug("activeSequenceChanged");
}

void PlayheadSyncController::readHostPlayhead()
{
    enter([self = shared_from_this()] { self->m_sync.hostPlayheadRead(self->hostPlayheadTime()); });
}

void PlayheadSyncController::setLastSetRemoteTime(std::optional<double> time)
{
    enter([self = shared_from_this(), time] {
        self->m_sync.setLastSetRemoteTime(time);
        self->publishLastSetRemoteTime();
    });
}

void PlayheadSyncController::sendHostPlayhead()
{
    enter([self = shared_from_this()] { self->reportHostPlayhead(PlayheadSync::Echo::sent); });
}

void PlayheadSyncController::requestRemotePlayhead()
{
    enter([self = shared_from_this()] { self->request(); });
}

void PlayheadSyncController::replyArrived(double time, std::int64_t playState, std::optional<std::uint64_t> stamp)
{
    if (!std::isfinite(time)) {
        Log::error("Invalid remote playhead time:", time);
        return;
    }
    enter([self = shared_from_this(), time, playState, stamp] { self->applyReply(time, playState, stamp); });
}

void PlayheadSyncController::scrubbed(const VURIV::TimelineScrubberView::Event& event)
{
    enter([self = shared_from_this(), event] { self->applyScrub(event); });
}

void PlayheadSyncController::send(Message message)
{
    enter([self = shared_from_this(), message = std::move(message)] {
        if (auto proxy = self->remoteProxy())
            message(*proxy);
    });
}

// MARK: - On the queue

void PlayheadSyncController::reportHostPlayhead(PlayheadSync::Echo echo)
{
    assert(m_queue->isCurrent());
    if (!m_hasScrubber || m_scrubbing)
        return;
    const auto time = hostPlayheadTime();
    if (!time)
        return;
    if (hostTimescale() != time->timescale) {
        Log::debug("playheadTimeChanged, setting fcpTimescale");
        setHostTimescale(time->timescale);
    }
    // The editor reports the moves the panel makes for the main application's playhead too. Sending
    // that time back would pull a playing main application back to where it was a tick ago, so a
    // report of the playhead where the panel put it is not sent on. This skip goes beyond "one
    // message per host callback" on purpose: it was decided when sync was built, for playback.
    if (m_sync.hostReported(*time, echo))
        sendPlayhead(*time);
}

void PlayheadSyncController::sendPlayhead(const CMTime& time)
{
    auto timeline = hostTimeline();
    if (!timeline)
        return;
    const double relative = (time - timeline->sequenceTimeRange().start).seconds();
    if (!std::isfinite(relative)) {
        Log::error("Invalid playhead time:", time);
        return;
    }
    if (!isSyncing())
        return;
    if (auto proxy = remoteProxy())
        proxy->muvRemoteMovePlayheadTo(relative);
}

void PlayheadSyncController::request()
{
    assert(m_queue->isCurrent());
    // Checked here, where the request leaves: a tick or a command may have asked for it before the
    // sync was turned off.
    if (!isSyncing())
        return;
    auto proxy = remoteProxy();
    if (!proxy)
        return;
    proxy->muvRemotePlayheadTimeWithCompletionHandler(
        [self = shared_from_this(), stamp = m_sync.requestStamp()](
            double time, std::int64_t playState) { self->replyArrived(time, playState, stamp); });
}

void PlayheadSyncController::applyReply(double time, std::int64_t playState, std::optional<std::uint64_t> stamp)
{
    assert(m_queue->isCurrent());
    // A reply that comes in after the sync was turned off moves nothing.
    if (!isSyncing())
        return;
    const auto target = hostTimeFor(time);
    const auto outcome = m_sync.replyArrived(stamp.value_or(m_sync.requestStamp()), time, hostPlayheadTime(), target);
    // Known before the editor's playhead moves: whoever sees the move sees the time it came from.
    publishLastSetRemoteTime();
    switch (outcome) {
    case PlayheadSync::Reply::stale:
    case PlayheadSync::Reply::hostMovedUnreported:
    case PlayheadSync::Reply::unchanged:
        return;
    case PlayheadSync::Reply::alreadyThere:
        // A move of the user's that comes in meanwhile stands.
        m_sync.replyMoved(target);
        setLastRecordedRemotePlayState(playState);
        break;
    case PlayheadSync::Reply::move:
        // Recorded once the editor took the move, so that its report of this very move is known as
        // the panel's own; when the editor's playhead could not move (no timeline, or its timescale
        // not known yet), the next tick moves it to where the main application stands.
        if (moveHostPlayhead(target)) {
            m_sync.replyMoved(target);
            setLastRecordedRemotePlayState(playState);
        } else {
            m_sync.replyMoved(std::nullopt);
            publishLastSetRemoteTime();
        }
        break;
    }
    show(time);
}

void PlayheadSyncController::applyScrub(const VURIV::TimelineScrubberView::Event& event)
{
    assert(m_queue->isCurrent());
    using Kind = VURIV::TimelineScrubberView::Event::Kind;
    // While the user scrubs, the editor's reports are of the scrubber's own moves.
    m_scrubbing = event.kind != Kind::completed;
    if (event.kind == Kind::completed)
        return;
    const bool moving = event.kind == Kind::updated;
    const auto target = moving ? hostTimeFor(event.time) : std::nullopt;
    m_sync.movedLocally(target);
    if (isSyncing()) {
        if (auto proxy = remoteProxy())
            proxy->muvRemoteMovePlayheadTo(event.time);
    }
    if (moving && !moveHostPlayhead(target))
        m_sync.hostPlayheadRead(hostPlayheadTime());
}

void PlayheadSyncController::publishLastSetRemoteTime()
{
    m_lastSetRemoteTime = m_sync.lastSetRemoteTime().value_or(noTime);
}

void PlayheadSyncController::show(double time)
{
    m_shownTime = time;
    // One post at a time: the main thread wakes once for however many moves came in meanwhile.
    if (m_showPending.exchange(true))
        return;
    DispatchQueue::main()->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_showPending = false;
        if (self->m_show)
            self->m_show(self->m_shownTime);
    });
}

// MARK: - The editor and the main application

std::shared_ptr<FCPXTimeline> PlayheadSyncController::hostTimeline() const
{
    // The process's host, the one the panel's fcp() answers.
    auto host = ProExtensionHostSingleton();
    return host ? host->timeline() : nullptr;
}

std::optional<CMTime> PlayheadSyncController::hostPlayheadTime() const
{
    auto timeline = hostTimeline();
    return timeline ? std::optional(timeline->playheadTime()) : std::nullopt;
}

std::optional<CMTime> PlayheadSyncController::hostTimeFor(double relativeTime) const
{
    auto timeline = hostTimeline();
    const auto timescale = hostTimescale();
    if (!timeline || !timescale)
        return std::nullopt;
    return CMTime::makeWithSeconds(timeline->sequenceTimeRange().start.seconds() + relativeTime, *timescale);
}

bool PlayheadSyncController::moveHostPlayhead(const std::optional<CMTime>& target) const
{
    // The host may have closed the timeline since the target was worked out.
    auto timeline = target ? hostTimeline() : nullptr;
    if (!timeline)
        return false;
    timeline->movePlayheadTo(*target);
    return true;
}

std::shared_ptr<MUVXPC::MUVRemoteModel> PlayheadSyncController::remoteProxy() const
{
    auto host = m_serviceHost.get();
    return host ? host->remoteClientProxy() : nullptr;
}

} // namespace MUVFCPXWorkflowExtensionUI
