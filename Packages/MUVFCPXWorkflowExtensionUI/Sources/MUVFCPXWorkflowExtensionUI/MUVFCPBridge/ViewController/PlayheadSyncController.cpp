#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSyncController.hpp"

#include "MUVFCPXWorkflowExtension/ViewController/HostPlayhead.hpp"
#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/ServiceHost.hpp"
#include "QRVKTime/Utilities/Timers/RepeatingTimer.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"

#include <cassert>
#include <cmath>
#include <utility>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
using MUVFCPXWorkflowExtension::movePlayhead;
using MUVFCPXWorkflowExtension::openTimeline;
using MUVFCPXWorkflowExtension::playheadTarget;
using MUVFCPXWorkflowExtension::relativeSeconds;
namespace Log = QRVKUtils::Log;

std::shared_ptr<PlayheadSyncController> PlayheadSyncController::make(
    std::shared_ptr<MUVXPC::ServiceHost> host, std::shared_ptr<MUVFCPXWorkflowExtension::TimescaleStore> timescale)
{
    return std::shared_ptr<PlayheadSyncController>(new PlayheadSyncController(std::move(host), std::move(timescale)));
}

PlayheadSyncController::PlayheadSyncController(
    std::shared_ptr<MUVXPC::ServiceHost> host, std::shared_ptr<MUVFCPXWorkflowExtension::TimescaleStore> timescale)
    : m_queue(DispatchQueue::make("com.muvola.MUVFCPBridge.playheadSync", DispatchQoS::default_()))
    , m_serviceHost(std::move(host))
    , m_hostTimescale(std::move(timescale))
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

std::shared_ptr<MUVXPC::MUVRemoteModelProxy> PlayheadSyncController::remoteProxy() const
{
    return m_serviceHost ? m_serviceHost->remoteClientProxy() : nullptr;
}

// MARK: - The timer and the switch, on the main thread

void PlayheadSyncController::updateSyncTimer(const CMTime& frameDuration)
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
            self->syncTimerFired();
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
    if (syncing && !m_syncing.exchange(true))
        enter([self = shared_from_this()] { self->m_sync.syncTurnedOn(); });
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

void PlayheadSyncController::attachPlayButton(std::function<void(bool)> show)
{
    assert(isMainThread());
    m_showPlaying = std::move(show);
}

// MARK: - Any thread

const PlayheadSync& PlayheadSyncController::state() const
{
    assert(m_queue->isCurrent());
    return m_sync;
}

void PlayheadSyncController::setEditor(std::shared_ptr<FCPXHost> editor)
{
    enter([self = shared_from_this(), editor = std::move(editor)]() mutable { self->m_editor = std::move(editor); });
}

void PlayheadSyncController::playheadTimeChanged()
{
    enter([self = shared_from_this()] {
        self->reportHostPlayhead(self->hostPlayheadTime(), PlayheadSync::Echo::skipped);
    });
}

void PlayheadSyncController::sequenceTimeRangeChanged()
{
    enter([self = shared_from_this()] {
        auto timeline = self->hostTimeline();
        self->m_sync.hostPlayheadRead(timeline ? std::optional(timeline->playheadTime()) : std::nullopt);
        Log::debug("sequenceTimeRangeChanged", timeline ? timeline->sequenceTimeRange().duration.seconds() : 0.0);
    });
}

void PlayheadSyncController::activeSequenceChanged()
{
    enter([self = shared_from_this()] {
        self->m_sync.hostPlayheadRead(self->hostPlayheadTime());
        Log::debug("activeSequenceChanged");
    });
}

void PlayheadSyncController::linkStarted()
{
    enter([self = shared_from_this()] {
        const auto time = self->hostPlayheadTime();
        self->m_sync.linkStarted(time);
        if (time && time->timescale > 0)
            self->m_hostTimescale->set(time->timescale);
    });
}

void PlayheadSyncController::updatePlayheadFromRemote()
{
    enter([self = shared_from_this()] { self->askForPlayhead(); });
}

void PlayheadSyncController::updateFCPPlayhead(
    double time, std::int64_t playState, std::optional<PlayheadSync::Request> request)
{
    if (!std::isfinite(time)) {
        Log::error("Invalid remote playhead time:", time);
        return;
    }
    enter([self = shared_from_this(), time, playState, request] { self->applyPlayhead(time, playState, request); });
}

void PlayheadSyncController::handleScrubberEvent(const VURIV::TimelineScrubberView::Event& event)
{
    enter([self = shared_from_this(), event, given = ++m_scrubEventsGiven] {
        self->m_scrubEventsTaken = given;
        self->applyScrub(event);
    });
}

void PlayheadSyncController::playOrStop(bool play)
{
    enter([self = shared_from_this(), play, command = ++m_commandsGiven] {
        self->commandSent(command);
        // One read: the move sent and the place played from are the same.
        const auto time = self->hostPlayheadTime();
        self->reportHostPlayhead(time, PlayheadSync::Echo::sent);
        if (play) {
            const double at = time ? MUVFCPXWorkflowExtension::sendableSeconds(*time) : 0;
            if (auto proxy = self->remoteProxy())
                proxy->muvRemotePlayAt(at);
            return;
        }
        self->askAfterCommand();
        // That request leaves before the stop: its reply tells where MUV stopped, not that it did.
        self->m_sync.commandSent();
        if (auto proxy = self->remoteProxy())
            proxy->muvRemoteStop();
    });
}

void PlayheadSyncController::send(Message message)
{
    enter([self = shared_from_this(), message = std::move(message)] {
        if (auto proxy = self->remoteProxy())
            message(*proxy);
    });
}

void PlayheadSyncController::sendTransportCommand(Message command)
{
    enter([self = shared_from_this(), command = std::move(command), given = ++m_commandsGiven] {
        self->commandSent(given);
        if (auto proxy = self->remoteProxy())
            command(*proxy);
        self->askAfterCommand();
    });
}

// MARK: - On the queue

void PlayheadSyncController::reportHostPlayhead(const std::optional<CMTime>& time, PlayheadSync::Echo echo)
{
    assert(m_queue->isCurrent());
    if (!m_hasScrubber || m_scrubbing || !time)
        return;
    if (m_hostTimescale->get() != time->timescale) {
        Log::debug("playheadTimeChanged, setting fcpTimescale");
        m_hostTimescale->set(time->timescale);
    }
    // The editor reports the moves the panel makes for the main application's playhead too. Sending
    // that time back would pull a playing main application back to where it was a tick ago, so a
    // report of the playhead where the panel put it is not sent on. This skip goes beyond "one
    // message per host callback" on purpose: it was decided when sync was built, for playback.
    if (m_sync.hostReported(*time, echo))
        sendPlayheadToRemote(*time);
    // With sync off the scrubber shows the editor's place, as its own scrubs leave it.
    if (!isSyncing())
        if (auto timeline = hostTimeline())
            if (const double relative = relativeSeconds(*timeline, *time); std::isfinite(relative))
                show(relative);
}

void PlayheadSyncController::sendPlayheadToRemote(const CMTime& time)
{
    auto timeline = hostTimeline();
    if (!timeline)
        return;
    const double relative = relativeSeconds(*timeline, time);
    if (!std::isfinite(relative)) {
        Log::error("Invalid playhead time:", time);
        return;
    }
    if (!isSyncing())
        return;
    if (auto proxy = remoteProxy())
        proxy->muvRemoteMovePlayheadTo(relative);
}

void PlayheadSyncController::syncTimerFired()
{
    assert(m_queue->isCurrent());
    // Checked here, where the request leaves: a tick may have been under way as sync was turned off.
    if (!isSyncing())
        return;
    auto proxy = remoteProxy();
    if (!proxy)
        return;
    // The tick's thread has nothing else to do until the next: it reads the answer itself, which then
    // runs here, on this queue.
    if (auto request = m_sync.tick())
        askForPlayhead(*proxy, *request, syncReplyWait);
}

void PlayheadSyncController::askForPlayhead()
{
    assert(m_queue->isCurrent());
    if (!isSyncing())
        return;
    if (auto proxy = remoteProxy())
        askForPlayhead(*proxy, m_sync.request());
}

void PlayheadSyncController::askAfterCommand()
{
    assert(m_queue->isCurrent());
    // Sync or not, the reply tells whether the command left the main application playing; with sync
    // on it also brings the editor and the scrubber to where the command took it.
    if (auto proxy = remoteProxy())
        askForPlayhead(*proxy, m_sync.request());
}

void PlayheadSyncController::askForPlayhead(
    MUVXPC::MUVRemoteModelProxy& proxy, const PlayheadSync::Request& request, std::optional<double> waitSeconds)
{
    auto reply = [self = shared_from_this(), request](
                     double time, std::int64_t playState) { self->updateFCPPlayhead(time, playState, request); };
    // The link giving the request up ends the wait for it, as a reply would: the next tick asks again.
    auto givenUp
        = [self = shared_from_this(), request] { self->enter([self, request] { self->m_sync.answered(request); }); };
    // The request this one replaces (a tick's still awaited, or an earlier command's, sync on or off)
    // is given up: the link forgets it too, so that requests a silent main application never answers
    // do not fill the link's bound and cost another caller its reply.
    m_latestRequest.forget();
    m_latestRequest = proxy.askPlayheadTime(std::move(reply), std::move(givenUp), waitSeconds);
}

void PlayheadSyncController::applyPlayhead(
    double time, std::int64_t playState, std::optional<PlayheadSync::Request> request)
{
    assert(m_queue->isCurrent());
    const auto asked = request.value_or(m_sync.current());
    m_sync.answered(asked);
    // The play button shows what the main application does, unless a command is still on its way.
    if (auto playing = m_sync.playStateArrived(asked, playState); playing && m_commandsSent == m_commandsGiven)
        showPlaying(*playing);
    // With sync off a reply moves nothing of the editor, nor the scrubber, which shows the editor's
    // place; a command's own request still brings the play state.
    if (!isSyncing())
        return;
    auto timeline = hostTimeline();
    const auto standing = timeline ? std::optional(timeline->playheadTime()) : std::nullopt;
    const auto timescale = m_hostTimescale->get();
    const auto target
        = timeline && timescale ? std::optional(playheadTarget(*timeline, time, *timescale)) : std::nullopt;
    switch (m_sync.replyArrived(asked, time, standing, target)) {
    case PlayheadSync::Reply::stale:
    case PlayheadSync::Reply::hostMovedUnreported:
    case PlayheadSync::Reply::unchanged:
        return;
    case PlayheadSync::Reply::alreadyThere:
        // A move of the user's that comes in meanwhile stands.
        m_sync.replyMoved(target, playState);
        show(time);
        return;
    case PlayheadSync::Reply::move:
        break;
    }
    show(time);
    // Recorded once the editor took the move, so that its report of this very move is known as the
    // panel's own; when the editor's playhead could not move (no timeline, or its timescale not known
    // yet), the next tick moves it to where the main application stands. The move comes last, so that
    // the report it causes is likelier to find the queue idle and run in place.
    const bool moved = target && movePlayhead(m_editor, *target);
    m_sync.replyMoved(moved ? target : std::nullopt, playState);
}

void PlayheadSyncController::applyScrub(const VURIV::TimelineScrubberView::Event& event)
{
    assert(m_queue->isCurrent());
    using Kind = VURIV::TimelineScrubberView::Event::Kind;
    // While the user scrubs, the editor's reports are of the scrubber's own moves.
    m_scrubbing = event.kind != Kind::completed;
    // Every place the scrubber's line goes to, a plain click's included, is where the editor's playhead
    // goes at once, sync on or off, and the main application's with sync on: the line never shows a place
    // where neither stands, and a play or stop given next starts from it, however late the main
    // application answers. A press always goes (a reply may have moved the line since the last scrub);
    // a move or release to where the scrub already went (a key's step) is not sent again.
    if (event.kind != Kind::started && m_scrubSent == event.time)
        return;
    m_scrubSent = event.time;
    const auto target = hostTimeFor(event.time);
    m_sync.movedLocally(target);
    if (isSyncing()) {
        if (auto proxy = remoteProxy())
            proxy->muvRemoteMovePlayheadTo(event.time);
    }
    if (!(target && movePlayhead(m_editor, *target)))
        m_sync.hostPlayheadRead(hostPlayheadTime());
}

void PlayheadSyncController::show(double time)
{
    assert(m_queue->isCurrent());
    // The time before its count, which the main thread reads first: the time it then reads was decided
    // with that count or a later one, so one that passes its check was decided after the latest scrub.
    m_shownTime = time;
    m_shownAfterScrubEvents = m_scrubEventsTaken;
    // One post at a time: the main thread wakes once for however many moves came in meanwhile.
    if (m_showPending.exchange(true))
        return;
    DispatchQueue::main()->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_showPending = false;
        const std::uint64_t after = self->m_shownAfterScrubEvents;
        const double time = self->m_shownTime;
        if (self->m_show && after == self->m_scrubEventsGiven)
            self->m_show(time);
    });
}

void PlayheadSyncController::commandSent(std::uint64_t command)
{
    assert(m_queue->isCurrent());
    m_commandsSent = command;
    m_sync.commandSent();
}

void PlayheadSyncController::showPlaying(bool playing)
{
    // Dropped when a command was given after it was decided: the click that gave it stands.
    DispatchQueue::main()->async([weak = weak_from_this(), playing, given = m_commandsSent] {
        auto self = weak.lock();
        if (self && self->m_commandsGiven == given && self->m_showPlaying)
            self->m_showPlaying(playing);
    });
}

// MARK: - The editor

std::shared_ptr<FCPXTimeline> PlayheadSyncController::hostTimeline() const
{
    assert(m_queue->isCurrent());
    return openTimeline(m_editor);
}

std::optional<CMTime> PlayheadSyncController::hostPlayheadTime() const
{
    auto timeline = hostTimeline();
    return timeline ? std::optional(timeline->playheadTime()) : std::nullopt;
}

std::optional<CMTime> PlayheadSyncController::hostTimeFor(double relativeTime) const
{
    auto timeline = hostTimeline();
    const auto timescale = m_hostTimescale->get();
    if (!timeline || !timescale)
        return std::nullopt;
    return playheadTarget(*timeline, relativeTime, *timescale);
}

} // namespace MUVFCPXWorkflowExtensionUI
