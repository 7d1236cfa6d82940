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
    const std::string refused = "MUV refused the dropped XML";
    if (!platform::isValidUTF8(reason))
        return refused;
    // Control characters (line breaks, tabs) count as blanks: none at either end, blanks within.
    auto isBlank = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    };
    std::size_t first = 0;
    std::size_t last = reason.size();
    while (first < last && isBlank(reason[first]))
        ++first;
    while (last > first && isBlank(reason[last - 1]))
        --last;
    std::string_view kept = reason.substr(first, last - first);
    // The one cut, made after the trim and at the start of a character: what is said stays UTF-8, and
    // the ellipsis shows whenever any of the reason is left out.
    const bool cut = kept.size() > longestRefusalReason;
    if (cut) {
        std::size_t end = platform::characterStartAtOrBefore(kept, longestRefusalReason);
        while (end > 0 && isBlank(kept[end - 1]))
            --end;
        kept = kept.substr(0, end);
    }
    std::string line;
    line.reserve(kept.size() + 3);
    for (const char c : kept)
        line += isBlank(c) ? ' ' : c;
    if (cut)
        line += "…";
    return line.empty() ? refused : refused + ": " + line;
}

} // namespace MUVFCPXWorkflowExtensionUI
