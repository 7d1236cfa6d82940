#pragma once

#include "Platform/Qt/AppKit/MimePayload.hpp"

#include <functional>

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

// Runs `start` soon on the main thread from the toolkit's own loop, outside any block of the main queue:
// where a drag starts. A drag's nested loop run inside a main-queue block (which the toolkit delivers as
// one of its posted events) holds back the toolkit's repaint requests until the release, though the
// main queue's own blocks still run: every window of the program would stand still for the drag.
void startFromToolkitLoop(std::function<void()> start);

// Runs a Qt drag of the items from the surface until it ends; answers the operation done (0 when it
// was cancelled or refused). Runs a nested event loop. Main thread only.
OperationMask execDrag(WindowSurface& surface, std::vector<OutgoingItem> items, OperationMask allowed);

} // namespace platform::qt
