/*
 * Window and file-viewer helpers over the platform layer: the title bar height from frame
 * geometry, a modal test, fitting a window onto a screen, revealing URLs in the file manager and
 * fetching an item's icon. Each function is stateless and asks the shared default file manager
 * whenever it checks that files exist.
 */
#include "QRVKUtils/Extensions/AppKit/WindowExtensions.hpp"

#include "Platform/AppKit/FileViewer.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "QRVKUtils/Extensions/AppKit/ScreenExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace QRVKUtils {

double titlebarHeight(const platform::Window& window)
{
    // Example: a frame 522 high whose content rectangle is 500 high gives 22.
    const platform::Rect frame = window.frame();
    return frame.height() - window.contentRectForFrameRect(frame).height();
}

bool isModal(const platform::Window& window)
{
    return window.isVisible() && (window.isModalPanel() || window.sheetParent() != nullptr);
}

void clampToScreen(platform::Window& window, std::optional<platform::Rect> preferredRect,
    std::shared_ptr<platform::Screen> screen, bool animate)
{
    // A null screen falls back to the best screen, and the window stays untouched only when that
    // is null too.
    if (!screen)
        screen = bestScreen();
    if (!screen) {
        Log::error("Failed to get a valid screen - this is unusual");
        return;
    }
    // Without a preferred rectangle the current frame is clamped, which just pulls the window back
    // onto the screen.
    const platform::Rect rect = preferredRect.value_or(window.frame());
    window.setFrame(clamp(*screen, rect), true, animate);
}

void showInFinder(const std::vector<platform::Url>& urls)
{
    auto& files = platform::FileManager::defaultManager();
    std::vector<platform::Url> folders;
    std::vector<platform::Url> items;
    for (auto& url : urls) {
        if (!files.fileExists(url.path()))
            continue;
        bool folder = false;
        try {
            auto values = files.resourceValues(
                url, { platform::URLResourceKey::isDirectory, platform::URLResourceKey::isPackage });
            // Packages also report isDirectory, so a directory counts as a folder only when it is
            // not a package.
            folder = values.isDirectory.value_or(false) && !values.isPackage.value_or(false);
        } catch (const std::exception&) {
            folder = false; // unreadable values count as not a folder
        }
        (folder ? folders : items).push_back(url);
    }
    // Folders and items go to two separate calls, so a mixed list triggers both.
    if (!folders.empty())
        platform::FileViewer::openFolders(folders);
    if (!items.empty())
        platform::FileViewer::activateFileViewerSelecting(items);
}

std::shared_ptr<platform::Image> finderIcon(const platform::Url& url)
{
    if (!url.isFileURL() || !platform::FileManager::defaultManager().fileExists(url.path()))
        return nullptr;
    // The content type's icon is preferred, and the path's icon is used only when no type is found
    // for the URL.
    if (auto type = utType(url))
        return platform::FileViewer::iconForContentType(*type);
    return platform::FileViewer::iconForFile(url.path());
}

} // namespace QRVKUtils
