/*
 * Gives a drop target its own highlight layer. Each constructor creates the layer after the base
 * is built, adds it to the view's backing layer when there is one, and sizes it to the frame. Size
 * changes keep the view and the layer at least the minimum size. The drag callbacks light the
 * layer when the base accepts an entering drag and unlight it on exit or drop, passing the base's
 * answer through unchanged.
 */
#include "VURIV/Views/DragTarget/DragTargetActionView.hpp"

#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include "Platform/AppKit/Coder.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;

DragTargetActionView::DragTargetActionView(const Rect& frame)
    : DragTargetView(frame)
{
    // The base constructor is finished here, so the affordance can be created and sized; without a
    // backing layer it stays unattached.
    attachLayer();
}

DragTargetActionView::DragTargetActionView(const Coder& coder)
    : DragTargetView(coder)
{
    attachLayer();
}

void DragTargetActionView::attachLayer()
{
    m_uiLayer = std::make_shared<DragTargetActionLayer>();
    if (layer())
        layer()->addSublayer(m_uiLayer);
    QRVKUtils::setFrameSize(*m_uiLayer, frame().size);
}

void DragTargetActionView::setFrameSize(const Size& size)
{
    // Each side is raised on its own: 30 × 60 becomes 50 × 60.
    DragTargetView::setFrameSize(
        { std::max(size.width, minimumSize.width), std::max(size.height, minimumSize.height) });
    // The base constructor sizes the view before the affordance exists.
    if (m_uiLayer)
        QRVKUtils::setFrameSize(*m_uiLayer, frame().size);
}

void DragTargetActionView::setHighlighted(bool on)
{
    // The layer's on/off state is the highlight.
    m_uiLayer->setState(on ? ControlStateValue::on : ControlStateValue::off);
}

DragOperation DragTargetActionView::draggingEntered(DraggingInfo& info)
{
    // Lit only for a drag it takes.
    const auto operation = DragTargetView::draggingEntered(info);
    setHighlighted(!operation.isEmpty());
    return operation;
}

void DragTargetActionView::draggingExited(DraggingInfo* info)
{
    // Cleared before the base runs, whether or not the base tells the handler.
    setHighlighted(false);
    DragTargetView::draggingExited(info);
}

bool DragTargetActionView::performDragOperation(DraggingInfo& info)
{
    // Unlit before the handler hears dragComplete, whatever it answers.
    setHighlighted(false);
    return DragTargetView::performDragOperation(info);
}

} // namespace VURIV
