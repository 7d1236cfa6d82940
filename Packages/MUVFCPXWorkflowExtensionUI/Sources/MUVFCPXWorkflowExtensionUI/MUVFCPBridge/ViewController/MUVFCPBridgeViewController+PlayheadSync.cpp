// The panel's side of the playhead sync: the main thread's entries into it. The sync itself, its state,
// queue and timer, is PlayheadSyncController; the panel only posts to it and shows what it moved.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;

void MUVFCPBridgeViewController::setFcpTimescale(std::optional<std::int32_t> timescale)
{
    m_playheadSync->setHostTimescale(timescale);
}

void MUVFCPBridgeViewController::learnHostTimescale()
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    const auto time = timeline ? std::optional(timeline->playheadTime()) : std::nullopt;
    if (time && time->timescale > 0)
        setFcpTimescale(time->timescale);
}

void MUVFCPBridgeViewController::updateSyncTimer(CMTime cmTime)
{
    m_playheadSync->updateTimer(cmTime);
}

void MUVFCPBridgeViewController::updatePlayheadFromRemote()
{
    m_playheadSync->requestRemotePlayhead();
}

void MUVFCPBridgeViewController::updateFCPPlayhead(
    double time, std::int64_t playState, std::optional<std::uint64_t> stamp)
{
    m_playheadSync->replyArrived(time, playState, stamp);
}

void MUVFCPBridgeViewController::handleScrubberEvent(const VURIV::TimelineScrubberView::Event& event)
{
    m_playheadSync->scrubbed(event);
}

} // namespace MUVFCPXWorkflowExtensionUI
