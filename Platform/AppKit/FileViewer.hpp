#pragma once

#include "Platform/Foundation/UTType.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Log/InstalledBackend.hpp"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Image;

// The desktop's file manager as the program sees it: folders opened in it, files revealed selected,
// and the icons it shows. Main thread only.
class FileViewer {
public:
    // Opens each folder in a file-manager window.
    static void openFolders(const std::vector<Url>& folders);
    // Shows the items selected in their folders (their folders opened where that cannot be done).
    static void activateFileViewerSelecting(const std::vector<Url>& items);

    // The icon the desktop shows for a content type or for the file at a path (by its content),
    // 32 points square; nothing when the desktop's theme has none.
    static std::shared_ptr<Image> iconForContentType(const UTType& type);
    static std::shared_ptr<Image> iconForFile(const std::string& path);
};

// Where the file viewer's requests go. Main thread only.
class FileViewerBackend : public InstalledBackend<FileViewerBackend> {
public:
    virtual ~FileViewerBackend() = default;
    // Called with at least one URL.
    virtual void openFolders(const std::vector<Url>& folders) = 0;
    virtual void activateFileViewerSelecting(const std::vector<Url>& items) = 0;

    // The desktop's file manager.
    static std::shared_ptr<FileViewerBackend> makeDefault();
};

} // namespace platform
