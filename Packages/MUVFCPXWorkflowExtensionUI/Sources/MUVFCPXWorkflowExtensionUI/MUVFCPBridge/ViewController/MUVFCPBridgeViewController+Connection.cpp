// The panel's side of the link to the main application: the host, its handlers, and the timeline
// requests with their replies.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TimelineSummary.hpp"

#include "MUVXPC/ServiceHost.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Error.hpp"

#include <cmath>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;

void MUVFCPBridgeViewController::startXPCHost()
{
    if (!m_xpcHost) {
        Log::debug("☎️ MUVFCPBridgeViewController: creating ServiceHost: " + bundleID());
        m_xpcHost = MUVXPC::ServiceHost::make(bundleID());
        std::weak_ptr<MUVFCPBridgeViewController> weak = weakSelf();
        m_xpcHost->setInvalidationHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            Log::error(
                "☎️ invalidationHandler", self->m_xpcHost ? self->m_xpcHost->identifier() : std::string("nil"));
            self->setClientConnected(false);
        });
        m_xpcHost->setInterruptionHandler([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            Log::error(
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
    }
    try {
        m_xpcHost->start();
    } catch (const Error& error) {
        Log::error("Error starting host:", error.localizedDescription());
    }
}

void MUVFCPBridgeViewController::requestRemoteTimelineUpdates()
{
    Log::debug("Requesting timeline events from MUV...");
    if (!m_xpcHost)
        return;
    if (auto proxy = m_xpcHost->remoteClientProxy()) {
        // The request keeps the panel until its reply.
        proxy->muvRemoteTimelineDurationWithCompletionHandler([self = self()](double seconds) {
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

void MUVFCPBridgeViewController::requestRemoteFrameRate()
{
    auto proxy = m_xpcHost ? m_xpcHost->remoteClientProxy() : nullptr;
    if (!proxy)
        return;
    proxy->muvRemoteTimelineFPSWithCompletionHandler([self = self()](CMTime frame) {
        DispatchQueue::main()->async([self, frame] { self->updateSyncTimer(frame); });
    });
}

} // namespace MUVFCPXWorkflowExtensionUI
