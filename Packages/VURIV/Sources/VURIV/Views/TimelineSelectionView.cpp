/*
 * Sets up a layer-backed view whose backing layer is an ActionCAShapeLayer. It has a white border
 * at 0.6 alpha and a white fill at 0.3 alpha. Both constructors share initialize, and resizing
 * marks the layer for redrawing.
 */
#include "VURIV/Views/TimelineSelectionView.hpp"

#include "Platform/Graphics/Color.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"

namespace VURIV {

using namespace platform;

TimelineSelectionView::TimelineSelectionView()
    : View(Rect())
{
    initialize();
}

TimelineSelectionView::TimelineSelectionView(const Coder& coder)
    : View(coder)
{
    initialize();
}

void TimelineSelectionView::initialize()
{
    setWantsLayer(true);
    setLayer(std::make_shared<QRVKUI::ActionCAShapeLayer>());
    // The view takes no drag types, so drags over it are not accepted here.
    unregisterDraggedTypes();
    layer()->setBorderWidth(1.0);
    layer()->setBorderColor(Color::whiteColor().withAlphaComponent(0.6));
    layer()->setBackgroundColor(Color::whiteColor().withAlphaComponent(0.3));
}

void TimelineSelectionView::setOriginRef(std::optional<Point> point)
{
    m_originRef = point;
    if (point)
        setFrameOrigin(*point);
}

void TimelineSelectionView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    // The layer is redrawn at the new size.
    if (auto* viewLayer = layer().get())
        viewLayer->setNeedsDisplay();
}

} // namespace VURIV
