#pragma once

#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Url.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Image;
}

namespace QRVKUtils {

// The height of the window's title bar: its frame's height less its content rectangle's.
double titlebarHeight(const platform::Window& window);
// Whether the window is shown and is a modal panel or a sheet.
bool isModal(const platform::Window& window);
// Moves and sizes the window onto a screen (the given one, else the best one): the preferred
// rectangle, else its frame, clamped to the screen's visible frame, over the window's resize time
// with `animate`. Logs and leaves the window as it is when there is no screen.
void clampToScreen(platform::Window& window, std::optional<platform::Rect> preferredRect,
    std::shared_ptr<platform::Screen> screen, bool animate);

// Opens the folders among the URLs in the file manager and reveals the other items (files and
// packages) selected, all at once; URLs of missing items are dropped.
void showInFinder(const std::vector<platform::Url>& urls);
// The icon the file manager shows for the item; none for a URL that is not a file URL or whose
// item is missing.
std::shared_ptr<platform::Image> finderIcon(const platform::Url& url);

} // namespace QRVKUtils
