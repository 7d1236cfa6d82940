#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "VURIV/Views/DragTarget/DragOutView.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Window.hpp"

namespace VURIV {

using namespace platform;

DragTargetView::DragTargetView(const Rect& frame)
    : LayerView(frame)
    , m_dragTypes(MUVUtils::PasteboardTypes::dragTypes())
{
    setWantsLayer(true);
    registerTypes();
}

DragTargetView::DragTargetView(const Coder& coder)
    : LayerView(coder)
    , m_dragTypes(MUVUtils::PasteboardTypes::dragTypes())
{
    setWantsLayer(true);
    registerTypes();
}

void DragTargetView::setDragTypes(std::vector<PasteboardType> types)
{
    m_dragTypes = std::move(types);
    registerTypes();
}

void DragTargetView::registerTypes()
{
    unregisterDraggedTypes();
    std::vector<std::string> identifiers;
    for (const auto& type : m_dragTypes)
        identifiers.push_back(type.rawValue);
    registerForDraggedTypes(identifiers);
}

std::shared_ptr<View> DragTargetView::selfView()
{
    return std::static_pointer_cast<View>(shared_from_this());
}

bool DragTargetView::send(const DragTargetEvent& event)
{
    // A copy, so a handler that replaces or drops itself finishes this call safely.
    auto handler = m_eventHandler;
    return handler ? handler(event) : false;
}

void DragTargetView::setFrame(const Rect& frame)
{
    LayerView::setFrame(frame);
    send(DragTargetEvent::frameUpdated(selfView(), frame));
}

void DragTargetView::viewWillMoveToWindow(const std::shared_ptr<Window>& window)
{
    LayerView::viewWillMoveToWindow(window);
    send(DragTargetEvent::willMoveToWindow(selfView(), window));
}

void DragTargetView::viewDidMoveToWindow()
{
    LayerView::viewDidMoveToWindow();
    send(DragTargetEvent::didMoveToWindow(selfView(), window()));
}

void DragTargetView::mouseDown(const platform::Event& event)
{
    LayerView::mouseDown(event);
    send(DragTargetEvent::mouseDown(selfView(), event));
}

namespace {
    // The library's own drag-outs are not for its drop targets: they are refused from the moment they
    // enter, so that the target never shows itself ready for a drop it will not take. Drags from other
    // programs have no source object and count as foreign.
    bool isOwnDragOut(const DraggingInfo& info)
    {
        return std::dynamic_pointer_cast<DragOutView>(info.draggingSource()) != nullptr;
    }
} // namespace

DragOperation DragTargetView::draggingEntered(DraggingInfo& info)
{
    if (isOwnDragOut(info))
        return DragOperation::none;
    send(DragTargetEvent::dragEntered(selfView(), info));
    return DragOperation::copy;
}

DragOperation DragTargetView::draggingUpdated(DraggingInfo& info)
{
    if (isOwnDragOut(info))
        return DragOperation::none;
    send(DragTargetEvent::dragUpdated(selfView(), info));
    return DragOperation::copy;
}

void DragTargetView::draggingExited(DraggingInfo* info)
{
    // Nor does the handler hear one of them leave.
    if (info && isOwnDragOut(*info))
        return;
    send(DragTargetEvent::dragExited(selfView(), info));
}

bool DragTargetView::performDragOperation(DraggingInfo& info)
{
    return send(DragTargetEvent::dragComplete(selfView(), info));
}

} // namespace VURIV
