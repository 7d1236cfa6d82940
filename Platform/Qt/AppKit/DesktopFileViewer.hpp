#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// The desktop's file manager: folders opened in it, files shown selected in their folders. Uses the
// freedesktop FileManager1 interface on the session bus where a file manager offers it; otherwise
// opens the folders (the files' folders) with the desktop's URL handler. Answers whether the request
// was handed to the desktop.
bool showFoldersInFileManager(const std::vector<std::string>& fileURLs);
bool showItemsInFileManager(const std::vector<std::string>& fileURLs);

// The icon the desktop's theme shows for a file (by its content), at the size asked; nothing when
// the theme has none.
std::optional<Bitmap> iconForFile(const std::string& path, int pixelSize);
// The icon for a content type given as a MIME type ("image/png").
std::optional<Bitmap> iconForMimeType(const std::string& mimeType, int pixelSize);

} // namespace platform::qt
