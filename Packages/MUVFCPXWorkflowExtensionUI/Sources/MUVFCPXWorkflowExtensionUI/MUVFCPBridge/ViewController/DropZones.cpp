#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DropZones.hpp"

namespace MUVFCPXWorkflowExtensionUI {

MUVXPC::DescriptionImportMode importMode(DropZone zone)
{
    switch (zone) {
    case DropZone::sendAll:
        return MUVXPC::DescriptionImportMode::allData;
    case DropZone::sendOnlySettings:
        return MUVXPC::DescriptionImportMode::onlySettings;
    case DropZone::sendReconform:
        return MUVXPC::DescriptionImportMode::reconformData;
    }
    return MUVXPC::DescriptionImportMode::allData;
}

std::optional<DropZone> chosenDropZone(bool sendAllActive, bool sendOnlySettingsActive, bool sendReconformActive)
{
    if (sendOnlySettingsActive)
        return DropZone::sendOnlySettings;
    if (sendAllActive)
        return DropZone::sendAll;
    if (sendReconformActive)
        return DropZone::sendReconform;
    return std::nullopt;
}

} // namespace MUVFCPXWorkflowExtensionUI
