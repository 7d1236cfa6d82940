/*
 * Turns drags over a layer view into highlight changes, handler calls and, for drops, an optional
 * notification. Entering lights the view, and each exit or drop clears it. Every drag callback
 * builds a DragTargetEvent carrying a copy of the dragging information and hands it to send.
 */
#include "VURIV/Views/DragTarget/DragAndDropView.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Graphics/Layer.hpp"

namespace VURIV {

using namespace platform;

const std::string& dragAndDropEventNotification()
{
    // This is a function-local static built on the first call, so the returned reference stays
    // valid for the rest of the program.
    static const std::string name = "com.muvola.MUV.dragAndDropEvent";
    return name;
}

DragAndDropView::DragAndDropView(const Rect& frame)
    : LayerView(frame)
{
    initialize();
}

DragAndDropView::DragAndDropView(const Coder& coder)
    : LayerView(coder)
{
    initialize();
}

DragAndDropView::~DragAndDropView()
{
    m_eventHandler = nullptr;
}

void DragAndDropView::initialize()
{
    setWantsLayer(true);
    // The border colour is set once here. setState changes only its width, which stays 0 until a
    // drag enters.
    layer()->setBorderColor(Color::whiteColor());
    // Clears any earlier registration so that only the library's drag types remain.
    unregisterDraggedTypes();
    std::vector<std::string> identifiers;
    for (const auto& type : MUVUtils::PasteboardTypes::dragTypes())
        identifiers.push_back(type.rawValue);
    registerForDraggedTypes(identifiers);
}

void DragAndDropView::setState(ControlStateValue state)
{
    m_state = state;
    if (state == ControlStateValue::on) {
        layer()->setBackgroundColor(MUVUtils::MUVColor::secondaryColor().withAlphaComponent(0.1));
        layer()->setBorderWidth(2);
    } else {
        layer()->setBackgroundColor(std::nullopt);
        layer()->setBorderWidth(0);
    }
}

void DragAndDropView::send(const DragTargetEvent& event)
{
    // A copy, so a handler that replaces or drops itself finishes this call safely.
    if (auto handler = m_eventHandler)
        handler(event);
}

DragOperation DragAndDropView::draggingEntered(DraggingInfo& info)
{
    setState(ControlStateValue::on);
    send(DragTargetEvent::dragEntered(std::static_pointer_cast<View>(shared_from_this()), info));
    return DragOperation::copy;
}

DragOperation DragAndDropView::draggingUpdated(DraggingInfo& info)
{
    // Moves within the view leave the highlight as it is.
    send(DragTargetEvent::dragUpdated(std::static_pointer_cast<View>(shared_from_this()), info));
    return DragOperation::copy;
}

void DragAndDropView::draggingExited(DraggingInfo* info)
{
    setState(ControlStateValue::off);
    send(DragTargetEvent::dragExited(std::static_pointer_cast<View>(shared_from_this()), info));
}

bool DragAndDropView::performDragOperation(DraggingInfo& info)
{
    setState(ControlStateValue::off);
    auto event = DragTargetEvent::dragComplete(std::static_pointer_cast<View>(shared_from_this()), info);
    // Observers hear of the drop first, with the same dragging information the handler gets.
    if (m_postNotifications)
        NotificationCenter::defaultCenter()->post(
            dragAndDropEventNotification(), std::const_pointer_cast<DraggingInfo>(event.info));
    send(event);
    return true;
}

} // namespace VURIV
