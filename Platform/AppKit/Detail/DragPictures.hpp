#pragma once

#include "Platform/AppKit/Dragging.hpp"
#include "Platform/Qt/AppKit/DragAndDrop.hpp"

#include <vector>

namespace platform::detail {

// The pictures of a drag's items as the toolkit's drag shows them under the pointer: each item's image
// drawn over its dragging frame (the source view's coordinates), placed from the pointer where the drag
// began (`pointerInWindow`, the window's base coordinates) and drawn at `scale` pixels a point. Items
// without an image or a frame show nothing.
std::vector<qt::DragPicture> dragPictures(
    const std::vector<DraggingItem>& items, const View& source, Point pointerInWindow, double scale);

} // namespace platform::detail
