#pragma once

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"

#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/Dispatch/Guarded.hpp"
#include "Platform/Media/CMTime.hpp"
#include "Platform/ProExtension/FCPXTimeline.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class DispatchQueue;
}

namespace QRVKTime {
class TimerModel;
}

namespace MUVXPC {
class MUVRemoteModel;
class ServiceHost;
} // namespace MUVXPC

namespace MUVFCPXWorkflowExtensionUI {

// The panel's playhead sync, bound to a serial queue of its own (`queue`): the editor's reports, the
// sync timer's ticks, the main application's replies and the scrubber's moves run there one at a time,
// in the order they arrived, over one PlayheadSync. The timer ticks on that queue, and the editor's
// reports and the replies run there in place when it is idle, so a tick and its reply wake no thread
// of their own. The callbacks of other threads hold this object, never the panel; the main thread only
// posts to it, never waits for it, and hears back only when the playhead to show moved. Every playhead
// message to the main application leaves from the queue, so those messages keep their order.
class PlayheadSyncController final : public platform::FCPXTimelineObserver,
                                     public std::enable_shared_from_this<PlayheadSyncController> {
public:
    using Message = std::function<void(MUVXPC::MUVRemoteModel&)>;

    static std::shared_ptr<PlayheadSyncController> make();
    ~PlayheadSyncController() override;
    PlayheadSyncController(const PlayheadSyncController&) = delete;
    PlayheadSyncController& operator=(const PlayheadSyncController&) = delete;

    // The serial queue the sync runs on.
    const std::shared_ptr<platform::DispatchQueue>& queue() const { return m_queue; }

    // Main thread only: the sync timer, made for the main application's frame duration.
    const std::shared_ptr<QRVKTime::TimerModel>& timer() const { return m_timer; }
    // (Re)makes the timer for one frame of `frameDuration`, unless it already ticks at that pace.
    void updateTimer(const platform::CMTime& frameDuration);
    // Lets go of the timer; a tick under way finishes, none follows.
    void releaseTimer();
    // Turns the sync on or off: the timer resumes or holds, and the queue checks the flag before each
    // request it sends and each reply it applies.
    void setSyncing(bool syncing);
    // The panel has its scrubber: the editor's reports are sent on from now (none are without one),
    // and `show` runs on the main thread with the main application's time to show, once for however
    // many moves came in meanwhile.
    void attachScrubber(std::function<void(double)> show);

    // Any thread.
    bool isSyncing() const { return m_syncing; }
    // The timescale of the editor's playhead, kept from its reports.
    std::optional<std::int32_t> hostTimescale() const;
    void setHostTimescale(std::optional<std::int32_t> timescale);
    // The main application's time applied last, as the queue decided it.
    std::optional<double> lastSetRemoteTime() const;
    std::int64_t lastRecordedRemotePlayState() const { return m_lastRecordedRemotePlayState; }
    void setLastRecordedRemotePlayState(std::int64_t state) { m_lastRecordedRemotePlayState = state; }
    // The link's host, whose proxy of the main application the queue sends through.
    void setServiceHost(std::shared_ptr<MUVXPC::ServiceHost> host) { m_serviceHost.set(std::move(host)); }

    // Any thread; each runs on the queue.
    // The editor's reports: a move of its playhead goes on to the main application.
    void playheadTimeChanged() override;
    // A new range or sequence may put the playhead elsewhere without a report.
    void sequenceTimeRangeChanged() override;
    void activeSequenceChanged() override;
    // Reads where the editor's playhead stands now, without a report of a move.
    void readHostPlayhead();
    void setLastSetRemoteTime(std::optional<double> time);
    // Tells the main application where the editor's playhead stands, even where the panel put it.
    void sendHostPlayhead();
    // Asks for the main application's playhead, stamped with the local moves so far.
    void requestRemotePlayhead();
    // A playhead reply to the request stamped `stamp` (PlayheadSync): moves the editor's playhead when
    // the time is new, no local move was sent after the request, the editor has reported every move of
    // its own and the sync is still on. Without a stamp, a reply to a request sent now.
    void replyArrived(double time, std::int64_t playState, std::optional<std::uint64_t> stamp);
    void scrubbed(const VURIV::TimelineScrubberView::Event& event);
    // Sends `message` to the main application, after the playhead messages that came before it.
    void send(Message message);

private:
    PlayheadSyncController();

    // Runs `block` on the queue: at once on it, in place when it is idle and the caller is not the main
    // thread, else later.
    template <class Block> void enter(Block block);

    // On the queue.
    void reportHostPlayhead(PlayheadSync::Echo echo);
    void sendPlayhead(const platform::CMTime& time);
    void request();
    void applyReply(double time, std::int64_t playState, std::optional<std::uint64_t> stamp);
    void applyScrub(const VURIV::TimelineScrubberView::Event& event);
    void publishLastSetRemoteTime();
    // Has the main thread show `time`.
    void show(double time);

    // The editor's timeline, its playhead now, where a move to `relativeTime` seconds from the sequence
    // start puts it (nothing before its timescale is known), and the move to such a target (false
    // without one, or without a timeline).
    std::shared_ptr<platform::FCPXTimeline> hostTimeline() const;
    std::optional<platform::CMTime> hostPlayheadTime() const;
    std::optional<platform::CMTime> hostTimeFor(double relativeTime) const;
    bool moveHostPlayhead(const std::optional<platform::CMTime>& target) const;
    std::shared_ptr<MUVXPC::MUVRemoteModel> remoteProxy() const;

    const std::shared_ptr<platform::DispatchQueue> m_queue;
    // On the queue only.
    PlayheadSync m_sync;
    bool m_hasScrubber = false;
    bool m_scrubbing = false;

    std::atomic<bool> m_syncing { true };
    // Out of an int32's range: not known.
    std::atomic<std::int64_t> m_hostTimescale;
    // Not a number: none.
    std::atomic<double> m_lastSetRemoteTime;
    std::atomic<std::int64_t> m_lastRecordedRemotePlayState { 0 };
    platform::Guarded<std::shared_ptr<MUVXPC::ServiceHost>> m_serviceHost;

    // The time to show, and whether a post to show it is on its way.
    std::atomic<double> m_shownTime { 0 };
    std::atomic<bool> m_showPending { false };

    // Main thread only.
    std::shared_ptr<QRVKTime::TimerModel> m_timer;
    std::function<void(double)> m_show;
};

} // namespace MUVFCPXWorkflowExtensionUI
