#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// What a file chooser asks for.
struct FileDialogRequest {
    std::string title;
    std::optional<std::string> startFolder;
    bool chooseFiles = true;
    bool chooseDirectories = false;
    bool multipleSelection = false;
};

// Shows the desktop's file chooser modally (Qt's file dialog) and gives the chosen paths, or
// nothing when it was cancelled. Main thread only; makes the application object when needed.
std::optional<std::vector<std::string>> runFileDialog(const FileDialogRequest& request);

} // namespace platform::qt
