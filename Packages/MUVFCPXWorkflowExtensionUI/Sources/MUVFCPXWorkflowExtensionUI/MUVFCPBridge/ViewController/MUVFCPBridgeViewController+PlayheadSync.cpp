// Playhead sync between the video editor and the main application. Minimal bodies until the sync
// lands; the connection already calls updateSyncTimer with every frame-rate reply.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"

namespace MUVFCPXWorkflowExtensionUI {

void MUVFCPBridgeViewController::playheadTimeChanged() { }

void MUVFCPBridgeViewController::sequenceTimeRangeChanged() { }

void MUVFCPBridgeViewController::activeSequenceChanged() { }

void MUVFCPBridgeViewController::updateSyncTimer(platform::CMTime) { }

void MUVFCPBridgeViewController::handleScrubberEvent(const VURIV::TimelineScrubberView::Event&) { }

} // namespace MUVFCPXWorkflowExtensionUI
