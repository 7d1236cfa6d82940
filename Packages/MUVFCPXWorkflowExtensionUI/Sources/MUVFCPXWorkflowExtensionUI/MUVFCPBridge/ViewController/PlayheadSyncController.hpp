#pragma once

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"

#include "MUVFCPXWorkflowExtension/ViewController/HostPlayhead.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/Media/CMTime.hpp"
#include "Platform/ProExtension/FCPXTimeline.hpp"
#include "Platform/XPC/XPCConnection.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class DispatchQueue;
class FCPXHost;
} // namespace platform

namespace QRVKTime {
class TimerModel;
}

namespace MUVXPC {
class MUVRemoteModelProxy;
class ServiceHost;
} // namespace MUVXPC

namespace MUVFCPXWorkflowExtensionUI {

// The panel's playhead sync and its sender to the main application, bound to a serial queue of its own
// (`queue`): the editor's reports, the sync timer's ticks, the main application's replies, the
// scrubber's moves and the panel's commands run there one at a time, in the order they arrived, over one
// PlayheadSync. The timer ticks on that queue, and the editor's reports and the replies run there in
// place when it is idle, so a tick and its reply wake no thread of their own. The callbacks of other
// threads hold this object, never the panel; the main thread only posts to it, never waits for it, and
// hears back only when the playhead to show moved.
//
// Every message of the panel to the main application leaves from the queue, each action in one block,
// so they keep the order they were given in (a selection command never overtakes a transport command
// sent before it).
//
// The methods named like the panel's operations of the playhead sync (updateSyncTimer, syncTimerFired,
// updatePlayheadFromRemote, updateFCPPlayhead, sendPlayheadToRemote, handleScrubberEvent and the
// timeline observer's) are where that behaviour runs.
class PlayheadSyncController final : public platform::FCPXTimelineObserver,
                                     public std::enable_shared_from_this<PlayheadSyncController> {
public:
    // A message, sent through the main application's object as the link calls it.
    using Message = std::function<void(MUVXPC::MUVRemoteModelProxy&)>;

    // Sends through `host`, the panel's end of the link, made with the panel and never replaced, and
    // keeps the editor's timescale in `timescale` as its playhead moves (a move waits for it): the store
    // the panel's base keeps it in (FCPExtensionViewController::fcpTimescaleStore).
    static std::shared_ptr<PlayheadSyncController> make(
        std::shared_ptr<MUVXPC::ServiceHost> host, std::shared_ptr<MUVFCPXWorkflowExtension::TimescaleStore> timescale);
    ~PlayheadSyncController() override;
    PlayheadSyncController(const PlayheadSyncController&) = delete;
    PlayheadSyncController& operator=(const PlayheadSyncController&) = delete;

    // Any thread: both are set once, at making.
    const std::shared_ptr<platform::DispatchQueue>& queue() const { return m_queue; }
    const std::shared_ptr<MUVXPC::ServiceHost>& serviceHost() const { return m_serviceHost; }
    // The main application's object while it is linked. Any thread.
    std::shared_ptr<MUVXPC::MUVRemoteModelProxy> remoteProxy() const;
    // Whether sync is on. Any thread.
    bool isSyncing() const { return m_syncing; }

    // Main thread only.
    // The sync timer, made for the main application's frame duration.
    const std::shared_ptr<QRVKTime::TimerModel>& timer() const { return m_timer; }
    // (Re)makes the timer for one frame of `frameDuration`, unless it already ticks at that pace.
    void updateSyncTimer(const platform::CMTime& frameDuration);
    // Lets go of the timer; a tick under way finishes, none follows.
    void releaseTimer();
    // Turns the sync on or off: the timer resumes or holds, and the queue checks the flag before each
    // request it sends and each reply it applies. Turned on, the next reply brings the editor's
    // playhead to the main application's.
    void setSyncing(bool syncing);
    // The panel has its scrubber: the editor's reports are sent on from now (none are without one),
    // and `show` runs on the main thread with the main application's time to show, once for however
    // many moves came in meanwhile.
    void attachScrubber(std::function<void(double)> show);
    // The panel has its play button: `show` runs on the main thread with whether the main application
    // plays, as its replies say, when that changed; never with a reply that a play, stop or transport
    // command given since may have made untrue.
    void attachPlayButton(std::function<void(bool)> show);

    // For tests only, on the queue (through queue()->sync): what the sync knows. Nothing of the panel
    // reads it; behaviour goes through the operations below.
    const PlayheadSync& state() const;

    // Any thread; each runs on the queue.
    // The editor the sync reads and moves: the host the panel's fcp() gave as the panel began to observe
    // its timeline, or nothing once it stopped (the sync then leaves the editor alone).
    void setEditor(std::shared_ptr<platform::FCPXHost> editor);
    // The editor's reports: a move of its playhead goes on to the main application.
    void playheadTimeChanged() override;
    // A new range or sequence may put the playhead elsewhere without a report.
    void sequenceTimeRangeChanged() override;
    void activeSequenceChanged() override;
    // A main application linked: reads where the editor's playhead stands and its timescale, and the
    // first reply brings the editor's playhead to the main application's.
    void linkStarted();
    // Asks for the main application's playhead (after transport commands), whatever request is awaited.
    void updatePlayheadFromRemote();
    // A playhead reply to `request` (the request's own callback calls it, on the link's thread): moves
    // the editor's playhead when the time is new, no local move was sent after the request, the editor
    // has reported every move of its own and the sync is still on. Without a request, a reply to one
    // sent now.
    void updateFCPPlayhead(double time, std::int64_t playState, std::optional<PlayheadSync::Request> request);
    // The scrubber's events: each place it goes to, a click's press included, goes to the editor's
    // playhead, and with sync on to the main application's.
    void handleScrubberEvent(const VURIV::TimelineScrubberView::Event& event);
    // The play button, in one block: tells the main application where the editor's playhead stands,
    // then plays it from there, or stops it and asks where it stopped.
    void playOrStop(bool play);
    // Sends `message` to the main application, after the messages given before it.
    void send(Message message);
    // Sends a seek or step command, then asks where it took the main application: the reply moves the
    // scrubber, sync on or off, and the editor's playhead only with sync on.
    void sendTransportCommand(Message command);

private:
    PlayheadSyncController(
        std::shared_ptr<MUVXPC::ServiceHost> host, std::shared_ptr<MUVFCPXWorkflowExtension::TimescaleStore> timescale);

    // Runs `block` on the queue: at once on it, in place when it is idle and the caller is not the main
    // thread, else later.
    template <class Block> void enter(Block block);

    // On the queue.
    void reportHostPlayhead(const std::optional<platform::CMTime>& time, PlayheadSync::Echo echo);
    void sendPlayheadToRemote(const platform::CMTime& time);
    void syncTimerFired();
    // Asks for the main application's playhead while sync is on, whatever request is awaited; or
    // through `proxy` with `request`, giving up the request it replaces, waiting for the answer on this
    // thread for `waitSeconds` when given.
    void askForPlayhead();
    void askForPlayhead(MUVXPC::MUVRemoteModelProxy& proxy, const PlayheadSync::Request& request,
        std::optional<double> waitSeconds = std::nullopt);
    void applyPlayhead(double time, std::int64_t playState, std::optional<PlayheadSync::Request> request);
    void applyScrub(const VURIV::TimelineScrubberView::Event& event);
    // Has the main thread show `time`.
    void show(double time);
    // A play, stop or transport command given on `command`, the count of them given so far: replies
    // asked for before it no longer tell the play state. Has the main thread show `playing`.
    void commandSent(std::uint64_t command);
    void showPlaying(bool playing);
    // Asks for the main application's playhead after a command, sync on or off.
    void askAfterCommand();

    // The editor's open timeline (asked afresh each time), its playhead now, and where a move to `relativeTime` seconds
    // from the sequence start puts it (nothing before its timescale is known).
    std::shared_ptr<platform::FCPXTimeline> hostTimeline() const;
    std::optional<platform::CMTime> hostPlayheadTime() const;
    std::optional<platform::CMTime> hostTimeFor(double relativeTime) const;

    const std::shared_ptr<platform::DispatchQueue> m_queue;
    const std::shared_ptr<MUVXPC::ServiceHost> m_serviceHost;
    const std::shared_ptr<MUVFCPXWorkflowExtension::TimescaleStore> m_hostTimescale;
    // On the queue only.
    std::shared_ptr<platform::FCPXHost> m_editor;
    PlayheadSync m_sync;
    // The latest playhead request sent, for the link to forget once a newer one replaces it.
    platform::XPCPendingCall m_latestRequest;
    bool m_hasScrubber = false;
    bool m_scrubbing = false;
    // The time of the latest scrub event: a move to where it already went is not sent again.
    std::optional<double> m_scrubSent;

    // Written on the main thread, read on the queue before each request and reply.
    std::atomic<bool> m_syncing { true };

    // The time to show, and whether a post to show it is on its way.
    std::atomic<double> m_shownTime { 0 };
    std::atomic<bool> m_showPending { false };
    // The scrubber's events given (counted on the main thread, where the user gives them), the latest
    // the queue has taken, and that one when the time to show was decided. A time decided before a
    // scrub was given, or while one was on its way to the queue, is not shown: it would take the
    // scrubber back from where the user left it until the next reply.
    std::atomic<std::uint64_t> m_scrubEventsGiven { 0 };
    std::uint64_t m_scrubEventsTaken = 0; // on the queue only
    std::atomic<std::uint64_t> m_shownAfterScrubEvents { 0 };

    // Commands given (counted where given) and the latest the queue has sent: a play state decided
    // with a command still on its way, or shown after another was given, would undo the click.
    std::atomic<std::uint64_t> m_commandsGiven { 0 };
    std::uint64_t m_commandsSent = 0; // on the queue only

    // Main thread only.
    std::shared_ptr<QRVKTime::TimerModel> m_timer;
    std::function<void(double)> m_show;
    std::function<void(bool)> m_showPlaying;
};

} // namespace MUVFCPXWorkflowExtensionUI
