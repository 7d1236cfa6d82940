#pragma once

#include "MUVXPC/MUVRemoteModel.hpp"

#include "Platform/XPC/XPCFrameReader.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace MUVFCPXWorkflowExtensionUI {

// The panel's three drop zones by index, and what a drop on each asks the main application to take.
enum class DropZone : int {
    sendAll = 0, // "Send audio"
    sendOnlySettings = 1, // "Send session data"
    sendReconform = 2, // "Send reconform data"
};

// The most bytes of a drop read and sent: the share call's frame carries the document and a small
// envelope, and the link refuses larger frames.
inline constexpr std::size_t maximumDropSize = platform::XPCFrame::maximumPayloadSize - 64 * 1024;

// 0 → allData, 1 → onlySettings, 2 → reconformData (raw value 3).
MUVXPC::DescriptionImportMode importMode(DropZone zone);

// The zone a drop goes to when more than one is lit: session data before audio before reconform;
// nothing when none is lit.
std::optional<DropZone> chosenDropZone(bool sendAllActive, bool sendOnlySettingsActive, bool sendReconformActive);

// What the panel says of a document the main application read and refused (not XML, not a project),
// with its reason as one short line: the reason is the other program's text, of any length, line
// breaks and all. A reason that is not UTF-8 is left out.
std::string refusedDropText(std::string_view reason);
inline constexpr std::size_t longestRefusalReason = 160;

} // namespace MUVFCPXWorkflowExtensionUI
