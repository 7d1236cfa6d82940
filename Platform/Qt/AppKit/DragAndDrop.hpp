#pragma once

#include "Platform/Qt/AppKit/MimePayload.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <functional>
#include <vector>

namespace platform::qt {

class WindowSurface;

enum class DropPhase { enter, move, leave, drop };

// Hears a drag over a surface: where it is (points from the surface's top-left, y down), what it
// offers (null on leave), the operations its source allows and whether it began in this process (on
// leave, whether the drag that leaves did).
// Answers the operation the surface accepts (0 refuses).
using DropHandler = std::function<OperationMask(
    DropPhase phase, double x, double y, const IncomingSource* source, OperationMask allowed, bool fromThisProcess)>;

// Makes the surface accept drags and hand them to `handler`; a second call replaces the handler.
void installDropTarget(WindowSurface& surface, DropHandler handler);

// A picture that follows the pointer during a drag: where it lies from the pointer (points, y down),
// its pixels scaled to that size.
struct DragPicture {
    Bitmap bitmap;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Runs a Qt drag of the items from the surface until it ends, the pictures under the pointer; answers
// the operation done (0 when it was cancelled or refused). Runs a nested event loop. Main thread only.
OperationMask execDrag(WindowSurface& surface, std::vector<OutgoingItem> items, OperationMask allowed,
    const std::vector<DragPicture>& pictures = {});

} // namespace platform::qt
