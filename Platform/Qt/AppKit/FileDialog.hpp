#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// What a file dialog asks for.
struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string directory;
    std::string proposedName;
    // Extensions without dots; empty allows any.
    std::vector<std::string> extensions;
    bool chooseFiles = true;
    bool chooseDirectories = false;
    bool multipleSelection = false;
    bool showsHidden = false;
    std::string acceptLabel;
    // Shown in the dark look of the program that asks.
    bool dark = false;
};

// Runs the system's file dialog modally; the chosen paths, or nothing when cancelled. Main thread
// only; makes the application object when needed.
std::optional<std::vector<std::string>> runFileDialog(const FileDialogRequest& request);

} // namespace platform::qt
