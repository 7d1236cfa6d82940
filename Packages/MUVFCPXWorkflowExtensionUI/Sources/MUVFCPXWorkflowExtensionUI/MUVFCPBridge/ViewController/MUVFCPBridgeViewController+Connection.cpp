// The panel's side of the link to the main application: the host, its handlers, and the timeline
// requests with their replies.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TimelineSummary.hpp"

#include "MUVXPC/MUVRemoteModel.hpp"
#include "MUVXPC/ServiceHost.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DirectoryWatchSource.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/MainQueueReleased.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/XPC/MachXPCHost.hpp"

#include <cmath>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;
using Remote = MUVXPC::MUVRemoteModelProxy;

void MUVFCPBridgeViewController::logLinkEnd(const std::string& line)
{
    Log::default_ { line };
}

void MUVFCPBridgeViewController::logOtherVersion(const std::string& line)
{
    Log::error { line };
}

void MUVFCPBridgeViewController::logRefusedReply(RefusedReply reply, const std::string& why)
{
    // Reached from the link's thread, maybe as the process ends.
    static NeverDestroyed<std::vector<PacedLog>> logs(
        PacedLog::several(2, [](const std::string& line) { Log::error { line }; }));
    const bool summary = reply == RefusedReply::timelineSummary;
    (*logs)[summary ? 0 : 1].write(std::string(summary ? "Timeline summary" : "Share reply") + " refused: " + why);
}

void MUVFCPBridgeViewController::startXPCHost()
{
    auto& host = *xpcHost();
    // Set at the first start, and again after a dispose let go of them.
    if (!host.connectionHandler()) {
        Log::debug("☎️ MUVFCPBridgeViewController: starting ServiceHost: " + bundleID());
        std::weak_ptr<MUVFCPBridgeViewController> weak = weakSelf();
        host.setInvalidationHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // The main application quit, or its link ended: the panel waits for it, nothing failed.
            self->m_linkEndLog.write("☎️ invalidationHandler " + self->xpcHost()->identifier());
            self->setClientConnected(false);
        });
        host.setInterruptionHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_linkEndLog.write("☎️ interruptionHandler " + self->xpcHost()->identifier());
            self->setClientConnected(false);
        });
        host.setConnectionHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            Log::debug("☎️ connectionHandler: Client has connected");
            self->setClientConnected(true);
        });
        // A main application of another build cannot be linked to: the person is told, rather than
        // left with a panel that waits for it.
        host.setOtherVersionHandler([weak](const std::string& identifier) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_otherVersionLog.write(
                "☎️ otherVersionHandler: refused a client of another version: " + identifier);
            self->m_otherVersionRefused = true;
            self->showConnectionStatus();
        });
    }
    try {
        host.start();
    } catch (const Error& error) {
        hostCouldNotStart(error);
        return;
    }
    if (m_hostUnavailableReason) {
        Log::debug("☎️ MUVFCPBridgeViewController: published the host after all");
        stopHostRetries();
        m_hostUnavailableReason.reset();
        m_hostUnavailableToolTip.clear();
        showConnectionStatus();
    }
}

void MUVFCPBridgeViewController::hostCouldNotStart(const Error& error)
{
    auto text = [&](const char* key) {
        const auto found = error.userInfo().find(key);
        return found != error.userInfo().end() && found->second.stringValue() ? *found->second.stringValue()
                                                                              : std::string();
    };
    const std::string reason = text(NSLocalizedFailureReasonErrorKey);
    const std::string detail = reason.empty() ? error.localizedDescription() : reason;
    // The reason goes on the status line, short; the file it is about (a long path) would push it out,
    // and goes in the tooltip and the log.
    const std::string path = text(NSFilePathErrorKey);
    // Whether MUV runs and is linked to the panel that holds the name is not known here: only that
    // the other panel has the link.
    const bool nameHeld = MUVXPC::ServiceHost::isNameHeld(error);
    const std::string shown = nameHeld ? "Another panel has the link to MUV" : "Cannot link: " + detail;
    // The tooltip gives the reason once, in full, with the file it is about.
    const std::string toolTip
        = "MUV cannot connect to this panel: " + (nameHeld ? std::string("another panel has the link") : detail)
        + (path.empty() ? std::string() : " (" + path + ")") + ". It will as soon as it can.";
    // Said (and logged) once per cause, not at every try.
    if (shown != m_hostUnavailableReason || toolTip != m_hostUnavailableToolTip) {
        const std::string line
            = error.localizedDescription() + ": " + detail + (path.empty() ? std::string() : " (" + path + ")");
        // Waiting for the other panel to close is how two panels share the name: news, not a fault.
        if (nameHeld)
            Log::default_("Waiting for the host's name:", line);
        else
            Log::error("Error starting host:", line);
        m_hostUnavailableReason = shown;
        m_hostUnavailableToolTip = toolTip;
        showConnectionStatus();
    }
    stopHostRetries();
    const auto round = m_hostRetryRound;
    std::weak_ptr<MUVFCPBridgeViewController> weak = weakSelf();
    auto retry = [weak, round] {
        auto self = weak.lock();
        if (!self || round != self->m_hostRetryRound || !self->m_isVisible)
            return;
        self->startXPCHost();
    };
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + hostRetryInterval, retry);
    // The holder withdrawing its name removes its socket from the runtime folder: try again at once.
    // A holder that died leaves it, and the next timed try finds the name free.
    try {
        const auto folder = MachXPCHost::socketPath(xpcHost()->identifier()).parent_path();
        m_hostFolderWatch
            = DirectoryWatchSource::make(folder.string(), DirectoryWatchSource::writeEvent, DispatchQueue::main());
    } catch (const Error&) {
        m_hostFolderWatch.reset(); // no folder to watch: the timed tries go on
    }
    if (m_hostFolderWatch) {
        m_hostFolderWatch->setEventHandler(retry);
        m_hostFolderWatch->resume();
    }
}

void MUVFCPBridgeViewController::stopHostRetries()
{
    ++m_hostRetryRound;
    if (auto watch = std::exchange(m_hostFolderWatch, nullptr))
        watch->cancel();
}

void MUVFCPBridgeViewController::showConnectionStatus()
{
    ++m_statusMessages;
    std::string status = "MUV is " + std::string(m_clientConnected ? "connected" : "disconnected");
    std::string toolTip;
    if (!m_clientConnected && m_hostUnavailableReason) {
        status = *m_hostUnavailableReason;
        toolTip = m_hostUnavailableToolTip;
    } else if (!m_clientConnected && m_otherVersionRefused) {
        status = otherVersionStatus;
        toolTip = "MUV and this panel are of different versions and cannot work together. Install the same "
                  "version of both; MUV then connects.";
    }
    if (statusField) {
        statusField->setStringValue(status);
        statusField->setToolTip(toolTip);
    }
    // The logo says of the link what the status line says: why it waits, where that is known.
    if (muvRemoteStatusButton)
        muvRemoteStatusButton->setToolTip(m_clientConnected ? "Connected" : toolTip.empty() ? "Disconnected" : status);
}

void MUVFCPBridgeViewController::showStatusMessage(const std::string& message, const std::string& toolTip)
{
    if (!statusField)
        return;
    statusField->setStringValue(message);
    statusField->setToolTip(toolTip);
    // The connection's state comes back, unless something else has been said since.
    const auto shown = ++m_statusMessages;
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + statusMessageSeconds, [weak = weakSelf(), shown] {
        auto self = weak.lock();
        if (self && self->m_statusMessages == shown)
            self->showConnectionStatus();
    });
}

void MUVFCPBridgeViewController::requestRemoteTimelineUpdates()
{
    Log::debug("Requesting timeline events from MUV...");
    // Two holds on purpose: the duration's reply keeps the panel until it has run, while the summary's,
    // which parses a document of any size on the link's queue first, holds it weakly and sets nothing
    // once the panel is gone. The strong hold lets go of the panel on the main thread (the link drops a
    // reply on its own thread, maybe after the main thread has let go).
    m_playheadSync->send([self = MainQueueReleased(self())](Remote& remote) {
        remote.muvRemoteTimelineDurationWithCompletionHandler([self](double seconds) {
            if (!std::isfinite(seconds)) {
                Log::error("Invalid timeline duration:", seconds);
                return;
            }
            DispatchQueue::main()->async([self, seconds] {
                if (self->timelineScrubberView)
                    self->timelineScrubberView->setDuration(seconds);
            });
        });
        remote.muvRemoteRequestTimelineSummaryWithCompletionHandler(
            [weak = std::weak_ptr(self.get())](std::optional<Data> data) {
                if (!data)
                    return;
                std::string refusal;
                auto document = TimelineSummary::parse(*data, &refusal);
                if (!document) {
                    logRefusedReply(RefusedReply::timelineSummary, refusal);
                    return;
                }
                DispatchQueue::main()->async([weak, document = std::move(*document)] {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    auto regions = TimelineSummary::regions(document);
                    if (self->timelineScrubberView)
                        self->timelineScrubberView->setEvents(regions);
                });
            });
    });
    requestRemoteFrameRate();
}

void MUVFCPBridgeViewController::requestRemoteFrameRate()
{
    // Its reply updates the sync timer (PlayheadSyncController::updateSyncTimer), on the main thread.
    m_playheadSync->send([sync = std::weak_ptr(m_playheadSync)](Remote& remote) {
        remote.muvRemoteTimelineFPSWithCompletionHandler([sync](CMTime frame) {
            DispatchQueue::main()->async([sync, frame] {
                if (auto owner = sync.lock())
                    owner->updateSyncTimer(frame);
            });
        });
    });
}

} // namespace MUVFCPXWorkflowExtensionUI
