#pragma once

#include <string>
#include <string_view>

namespace MUVFCPXWorkflowExtensionUI {

// What a text typed in trigger mode does. Single keys stand for transport and selection actions;
// everything else becomes trigger text for the main application.
enum class TriggerAction {
    togglePlay, // " "
    stepBack, // ","
    stepForward, // "."
    replace, // "/" or "®"
    inPoint, // "i"
    outPoint, // "o"
    clearSelection, // "≈"
    createTrigger, // anything else
};

// The action of a typed text, by exact comparison: "I" or "io" are trigger text.
TriggerAction triggerAction(std::string_view text);

// `text` without the blanks and line breaks (Unicode white space) at both ends.
std::string trimmingBlanksAndLineBreaks(std::string_view text);

} // namespace MUVFCPXWorkflowExtensionUI
