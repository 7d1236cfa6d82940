#pragma once

#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/View.hpp"

#include <vector>

namespace platform::test {

// A view that starts drags allowing a copy and records how each of them ended.
class CopyingDragSource : public View, public DraggingSource {
public:
    using View::View;
    std::vector<DragOperation> endings;
    DragOperation draggingSessionSourceOperationMaskForDraggingContext(DraggingSession&, DraggingContext) override
    {
        return DragOperation::copy;
    }
    void draggingSessionEndedAtPoint(DraggingSession&, Point, DragOperation operation) override
    {
        endings.push_back(operation);
    }
};

} // namespace platform::test
