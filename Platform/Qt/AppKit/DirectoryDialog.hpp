#pragma once

#include <optional>
#include <string>

namespace platform::qt {

// Shows the desktop's folder chooser modally (Qt's file dialog, folders only) and gives the chosen
// folder's path, or nothing when it was cancelled. Main thread only; makes the application object
// when needed.
std::optional<std::string> runDirectoryDialog(const std::string& title, const std::optional<std::string>& startFolder);

} // namespace platform::qt
