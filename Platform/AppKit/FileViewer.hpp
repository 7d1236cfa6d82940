#pragma once

#include "Platform/Foundation/UTType.hpp"
#include "Platform/Foundation/Url.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Image;

// The desktop's file manager as the program sees it: folders opened in it, files revealed selected,
// and the icons it shows. Main thread only.
class FileViewer {
public:
    struct Request {
        enum class Kind { openFolders, selectItems };
        Kind kind = Kind::openFolders;
        std::vector<Url> urls;
    };

    // Opens each folder in a file-manager window.
    static void openFolders(const std::vector<Url>& folders);
    // Shows the items selected in their folders (their folders opened where that cannot be done).
    static void activateFileViewerSelecting(const std::vector<Url>& items);

    // The icon the desktop shows for a content type or for the file at a path (by its content),
    // 32 points square; nothing when the desktop's theme has none.
    static std::shared_ptr<Image> iconForContentType(const UTType& type);
    static std::shared_ptr<Image> iconForFile(const std::string& path);

    // Tests see requests here instead of the desktop; an empty handler restores the desktop.
    static void setHandlerForTesting(std::function<void(const Request&)> handler);
};

} // namespace platform
