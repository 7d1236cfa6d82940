// The panel's side of the link to the main application: the host, its handlers, and the timeline
// requests with their replies.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TimelineSummary.hpp"

#include "MUVXPC/ServiceHost.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DirectoryWatchSource.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/MainQueueReleased.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/XPC/MachXPCHost.hpp"

#include <atomic>
#include <cmath>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;

void MUVFCPBridgeViewController::startXPCHost()
{
    if (!m_xpcHost) {
        Log::debug("☎️ MUVFCPBridgeViewController: creating ServiceHost: " + bundleID());
        // Published atomically: the host's timeline callbacks read it on their own queue.
        std::atomic_store(&m_xpcHost, MUVXPC::ServiceHost::make(bundleID()));
        // The sync sends through it from its own queue.
        m_playheadSync->setServiceHost(m_xpcHost);
        std::weak_ptr<MUVFCPBridgeViewController> weak = weakSelf();
        m_xpcHost->setInvalidationHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // The main application quit, or its link ended: the panel waits for it, nothing failed.
            Log::default_(
                "☎️ invalidationHandler", self->m_xpcHost ? self->m_xpcHost->identifier() : std::string("nil"));
            self->setClientConnected(false);
        });
        m_xpcHost->setInterruptionHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            Log::default_(
                "☎️ interruptionHandler", self->m_xpcHost ? self->m_xpcHost->identifier() : std::string("nil"));
            self->setClientConnected(false);
        });
        m_xpcHost->setConnectionHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            Log::debug("☎️ connectionHandler: Client has connected");
            self->setClientConnected(true);
        });
        // A main application of another build cannot be linked to: the person is told, rather than
        // left with a panel that waits for it.
        m_xpcHost->setOtherVersionHandler([weak](const std::string& identifier) {
            auto self = weak.lock();
            if (!self)
                return;
            Log::error("☎️ otherVersionHandler: refused a client of another version:", identifier);
            self->m_otherVersionRefused = true;
            self->showConnectionStatus();
        });
    }
    try {
        m_xpcHost->start();
    } catch (const Error& error) {
        hostCouldNotStart(error);
        return;
    }
    if (m_hostUnavailableReason) {
        Log::debug("☎️ MUVFCPBridgeViewController: published the host after all");
        stopHostRetries();
        m_hostUnavailableReason.reset();
        showConnectionStatus();
    }
}

void MUVFCPBridgeViewController::hostCouldNotStart(const Error& error)
{
    const auto reason = error.userInfo().find(NSLocalizedFailureReasonErrorKey);
    const std::string detail = reason != error.userInfo().end() && reason->second.stringValue()
        ? *reason->second.stringValue()
        : error.localizedDescription();
    // Whether MUV runs and is linked to the panel that holds the name is not known here: only that
    // the other panel has the link.
    const std::string shown
        = MUVXPC::ServiceHost::isNameHeld(error) ? "Another panel has the link to MUV" : "Cannot link: " + detail;
    // Said (and logged) once per cause, not at every try.
    if (shown != m_hostUnavailableReason) {
        Log::error("Error starting host:", error.localizedDescription() + ": " + detail);
        m_hostUnavailableReason = shown;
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
        const auto folder = MachXPCHost::socketPath(m_xpcHost->identifier()).parent_path();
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
    std::string status = "MUV is " + std::string(m_clientConnected ? "connected" : "disconnected");
    std::string toolTip;
    if (!m_clientConnected && m_hostUnavailableReason) {
        status = *m_hostUnavailableReason;
        toolTip = "MUV cannot connect to this panel: " + *m_hostUnavailableReason + ". It will as soon as it can.";
    } else if (!m_clientConnected && m_otherVersionRefused) {
        status = otherVersionStatus;
        toolTip = "MUV and this panel are of different versions and cannot work together. Install the same "
                  "version of both; MUV then connects.";
    }
    if (statusField) {
        statusField->setStringValue(status);
        statusField->setToolTip(toolTip);
    }
}

void MUVFCPBridgeViewController::requestRemoteTimelineUpdates()
{
    Log::debug("Requesting timeline events from MUV...");
    if (!m_xpcHost)
        return;
    if (auto proxy = m_xpcHost->remoteClientProxy()) {
        // The request keeps the panel until its reply (replies let go of it on the main thread: the
        // link drops them on its own thread, maybe after the main thread has let go).
        proxy->muvRemoteTimelineDurationWithCompletionHandler([self = MainQueueReleased(self())](double seconds) {
            if (!std::isfinite(seconds)) {
                Log::error("Invalid timeline duration:", seconds);
                return;
            }
            DispatchQueue::main()->async([self, seconds] {
                if (self->timelineScrubberView)
                    self->timelineScrubberView->setDuration(seconds);
            });
        });
    }
    if (auto proxy = m_xpcHost->remoteClientProxy()) {
        proxy->muvRemoteRequestTimelineSummaryWithCompletionHandler([weak = weakSelf()](std::optional<Data> data) {
            if (!data)
                return;
            auto document = TimelineSummary::parse(*data);
            if (!document)
                return;
            DispatchQueue::main()->async([weak, document = std::move(*document)] {
                auto self = weak.lock();
                if (!self)
                    return;
                auto regions = TimelineSummary::regions(document);
                if (self->timelineScrubberView)
                    self->timelineScrubberView->setEvents(regions);
            });
        });
    }
    requestRemoteFrameRate();
}

std::shared_ptr<MUVXPC::MUVRemoteModel> MUVFCPBridgeViewController::remoteProxy() const
{
    auto host = std::atomic_load(&m_xpcHost);
    return host ? host->remoteClientProxy() : nullptr;
}

void MUVFCPBridgeViewController::requestRemoteFrameRate()
{
    auto proxy = m_xpcHost ? m_xpcHost->remoteClientProxy() : nullptr;
    if (!proxy)
        return;
    proxy->muvRemoteTimelineFPSWithCompletionHandler([self = MainQueueReleased(self())](CMTime frame) {
        DispatchQueue::main()->async([self, frame] { self->updateSyncTimer(frame); });
    });
}

} // namespace MUVFCPXWorkflowExtensionUI
