/*
 * Makes a control a drag source for a string. mouseDown records where the press landed, and
 * mouseDragged starts one dragging session once the pointer has moved more than 2 points. The
 * session's end clears it so another drag can start. The view serves as its own dragging source
 * and writes the string under m_dragTypes, which by default are the library's editor types
 * followed by plain text.
 */
#include "VURIV/Views/DragTarget/DragOutView.hpp"

#include "VURIV/Views/DragTarget/DragOutViewData.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/Graphics/Image.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <cmath>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {
    // The Final Cut Pro XML types, then plain text.
    std::vector<PasteboardType> defaultDragTypes()
    {
        auto types = MUVUtils::PasteboardTypes::finalCutTypes();
        types.push_back(PasteboardType::string);
        return types;
    }
} // namespace

DragOutView::DragOutView()
    : DragOutView(Rect())
{
}

DragOutView::DragOutView(const Rect& frame)
    : LayerControl(frame)
    , m_dragTypes(defaultDragTypes())
{
}

DragOutView::DragOutView(const Coder& coder)
    : LayerControl(coder)
    , m_dragTypes(defaultDragTypes())
{
}

DragOutView::~DragOutView()
{
    Log::debug("* { DragOutView }");
    m_dragOutHandler = nullptr;
}

void DragOutView::mouseDown(const platform::Event& event)
{
    m_mouseDownLocation = convertPointFromView(event.locationInWindow(), nullptr);
}

void DragOutView::mouseDragged(const platform::Event& event)
{
    // Returns while a session runs, before any mouse down, or when there is no string to drag.
    if (m_draggingSession || !m_mouseDownLocation || !m_string)
        return;
    // With no image, the dragged frame is 50 by 50 points.
    const Size size = m_image ? m_image->size() : Size { 50, 50 };
    const Point inSuperview = QRVKUtils::convertEventToSuperview(*this, event);
    const Point location { inSuperview.x - frame().origin.x, inSuperview.y - frame().origin.y };
    const double dx = location.x - m_mouseDownLocation->x;
    const double dy = location.y - m_mouseDownLocation->y;
    Log::debug("offset", dx, dy);
    // Example: dx 1.5 and dy 3 start the drag; dx 2 and dy -2 do not, as neither exceeds 2.
    if (!(std::fabs(dx) > 2 || std::fabs(dy) > 2))
        return;

    Log::debug("OK!");
    auto writer = std::make_shared<DragOutViewData>(*m_string, m_dragTypes);
    DraggingItem item(writer);
    // Centres the frame on the pointer: at (100, 40) with a size of 50 by 50, it spans (75, 15,
    // 50, 50).
    item.setDraggingFrame(
        { location.x - size.width / 2, location.y - size.height / 2, size.width, size.height }, m_image);
    auto self = std::dynamic_pointer_cast<DraggingSource>(shared_from_this());
    // Keeping the session makes later drag events of the same gesture return early, and the
    // handler hears of the start only after the session exists.
    m_draggingSession = beginDraggingSession(*this, { std::move(item) }, event, self);
    if (m_dragOutHandler)
        m_dragOutHandler();
}

DragOperation DragOutView::draggingSessionSourceOperationMaskForDraggingContext(DraggingSession&, DraggingContext)
{
    return DragOperation::copy;
}

void DragOutView::draggingSessionWillBeginAtPoint(DraggingSession&, Point screenPoint)
{
    Log::debug("willBeginAt", screenPoint.x, screenPoint.y);
}

void DragOutView::draggingSessionEndedAtPoint(DraggingSession&, Point screenPoint, DragOperation operation)
{
    Log::debug("endedAt", screenPoint.x, screenPoint.y, "operation", operation.rawValue);
    // Clearing the session lets the next press and drag start a new one.
    m_draggingSession = nullptr;
}

} // namespace VURIV
