// Drag-out requests of the three tiles. Minimal bodies until the requests land; the tiles already
// call them as their action handlers.
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"

namespace MUVFCPXWorkflowExtensionUI {

void MUVFCPBridgeViewController::importProject() { }

void MUVFCPBridgeViewController::importReconform() { }

void MUVFCPBridgeViewController::bounce() { }

} // namespace MUVFCPXWorkflowExtensionUI
