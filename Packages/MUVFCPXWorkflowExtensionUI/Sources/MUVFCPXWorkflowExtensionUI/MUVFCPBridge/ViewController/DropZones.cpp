#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DropZones.hpp"

#include "Platform/Foundation/TextOperations.hpp"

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

std::string refusedDropText(std::string_view reason)
{
    std::string line;
    if (platform::isValidUTF8(reason)) {
        // Control characters (line breaks, tabs) become blanks; no more is read than is shown.
        for (const char c : reason.substr(0, longestRefusalReason + 4)) {
            const auto byte = static_cast<unsigned char>(c);
            line += byte < 0x20 || byte == 0x7f ? ' ' : c;
        }
    }
    const auto first = line.find_first_not_of(' ');
    line = first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(' ') + 1 - first);
    if (line.size() > longestRefusalReason) {
        // Cut at the start of a character.
        std::size_t end = longestRefusalReason;
        while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xc0) == 0x80)
            --end;
        line = line.substr(0, end) + "…";
    }
    const std::string refused = "MUV refused the dropped XML";
    return line.empty() ? refused : refused + ": " + line;
}

} // namespace MUVFCPXWorkflowExtensionUI
