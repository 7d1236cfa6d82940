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

// Runs a file dialog modally; the chosen paths, or nothing when cancelled. In the light look it is the
// desktop's own dialog (through its portal, where the program runs sandboxed), where the desktop has
// one; in the dark look, the toolkit's own, in the program's dark colours. A request that names no
// folder opens where the last dialog was answered, else in the person's documents folder, else at
// home. Main thread only; makes the application object when needed.
std::optional<std::vector<std::string>> runFileDialog(const FileDialogRequest& request);

} // namespace platform::qt
