// Transport, selection, search and trigger controls. Minimal bodies until the controls land; the
// interface file already sends these actions.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"

namespace MUVFCPXWorkflowExtensionUI {

using platform::ActionSender;

void MUVFCPBridgeViewController::handleMUVRemoteStatusButton(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::handlePlayButton(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::seekToStart(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::seekToEnd(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::seekToPreviousMarker(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::seekToNextMarker(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::stepBack(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::stepForward(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::handleTimelineSync(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::handleReplaceButton(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::handleSelectionButton(const std::shared_ptr<ActionSender>&) { }
void MUVFCPBridgeViewController::handleTimelineReloadButton(const std::shared_ptr<ActionSender>&) { }

void MUVFCPBridgeViewController::sendRemoteSearch(const std::string&) { }

void MUVFCPBridgeViewController::actionTrigger(SearchActionViewController&, const std::string&) { }

} // namespace MUVFCPXWorkflowExtensionUI
