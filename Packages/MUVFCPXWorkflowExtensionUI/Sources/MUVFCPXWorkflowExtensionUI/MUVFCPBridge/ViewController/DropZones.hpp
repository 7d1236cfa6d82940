#pragma once

#include "MUVXPC/MUVRemoteModel.hpp"

#include <optional>

namespace MUVFCPXWorkflowExtensionUI {

// The panel's three drop zones by index, and what a drop on each asks the main application to take.
enum class DropZone : int {
    sendAll = 0, // "Send audio"
    sendOnlySettings = 1, // "Send session data"
    sendReconform = 2, // "Send reconform data"
};

// 0 → allData, 1 → onlySettings, 2 → reconformData (raw value 3).
MUVXPC::DescriptionImportMode importMode(DropZone zone);

// The zone a drop goes to when more than one is lit: session data before audio before reconform;
// nothing when none is lit.
std::optional<DropZone> chosenDropZone(bool sendAllActive, bool sendOnlySettingsActive, bool sendReconformActive);

} // namespace MUVFCPXWorkflowExtensionUI
