/*
 * Implements the layer-backed control and view bases and the control that drags its window. Each
 * LayerControl and LayerView constructor ends in initialize, which turns layer backing on. Each
 * setter stores its value first and passes it to the layer only when one exists. On moving into a
 * window, both bases call updateLayerBackingScaleFactor, which walks the layer tree with the
 * window's backing scale factor. MovableWindowView reads an optional dragging flag from the
 * decoder and starts a window drag from mouse-down.
 */
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Window.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <vector>

namespace QRVKUI {

using namespace platform;
using namespace QRVKUtils;

void LayerViewModel::updateLayerBackingScaleFactor()
{
    // The mix-in is not itself a view. The cast finds the view part of a LayerControl or LayerView
    // and gives null for any other class, in which case the call does nothing.
    auto* view = dynamic_cast<View*>(this);
    if (!view || !view->layer())
        return;
    if (auto window = view->window())
        updateRecursive(*view->layer(), window->backingScaleFactor());
}

// MARK: LayerControl

LayerControl::LayerControl()
    : Control(Rect())
{
    initialize();
}

LayerControl::LayerControl(const Rect& frame)
    : Control(frame)
{
    initialize();
}

LayerControl::LayerControl(const Coder& coder)
    : Control(coder)
{
    initialize();
}

void LayerControl::initialize()
{
    // Without layer backing, the property setters would store their values but never reach a
    // layer.
    setWantsLayer(true);
    setEnabled(true);
    // The base's setter does nothing when the state is unchanged, so the alpha is set here too.
    setAlphaValue(1.0);
    setTranslatesAutoresizingMaskIntoConstraints(false);
}

void LayerControl::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColor = color;
    if (auto& layer = this->layer())
        layer->setBackgroundColor(color);
}

void LayerControl::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    if (auto& layer = this->layer()) {
        layer->setCornerRadius(radius);
        // Clipping is switched on even for radius 0, and nothing here switches it off again.
        layer->setMasksToBounds(true);
    }
}

void LayerControl::setMaskedCorners(unsigned corners)
{
    m_maskedCorners = corners;
    if (auto& layer = this->layer())
        layer->setMaskedCorners(corners);
}

void LayerControl::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    setAlphaValue(enabled ? 1.0 : 0.7);
    // Loops over a copy of the subview list, so a subview's setEnabled that changes the list does
    // not disturb the loop.
    for (auto& subview : std::vector(subviews()))
        if (auto control = std::dynamic_pointer_cast<Control>(subview))
            control->setEnabled(enabled);
}

void LayerControl::viewDidMoveToWindow()
{
    Control::viewDidMoveToWindow();
    updateLayerBackingScaleFactor();
}

// MARK: LayerView

LayerView::LayerView()
    : View(Rect())
{
    initialize();
}

LayerView::LayerView(const Rect& frame)
    : View(frame)
{
    initialize();
}

LayerView::LayerView(const Coder& coder)
    : View(coder)
{
    initialize();
}

void LayerView::initialize()
{
    setWantsLayer(true);
    setTranslatesAutoresizingMaskIntoConstraints(false);
}

void LayerView::applyBackground()
{
    // The layer shows the stored colour only while drawsBackground is true. Otherwise it gets
    // none, and the stored colour is kept for when drawing is switched back on.
    if (auto& layer = this->layer())
        layer->setBackgroundColor(m_drawsBackground ? m_backgroundColorStorage : std::nullopt);
}

void LayerView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    applyBackground();
}

std::optional<Color> LayerView::backgroundColor() const
{
    return m_drawsBackground ? m_backgroundColorStorage : std::nullopt;
}

void LayerView::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColorStorage = color;
    applyBackground();
}

void LayerView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    if (auto& layer = this->layer()) {
        layer->setCornerRadius(radius);
        layer->setMasksToBounds(true);
    }
}

void LayerView::setMaskedCorners(unsigned corners)
{
    m_maskedCorners = corners;
    if (auto& layer = this->layer())
        layer->setMaskedCorners(corners);
}

void LayerView::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    updateLayerBackingScaleFactor();
}

// MARK: MovableWindowView

MovableWindowView::MovableWindowView()
    : LayerControl(Rect())
{
}

MovableWindowView::MovableWindowView(const Rect& frame)
    : LayerControl(frame)
{
}

MovableWindowView::MovableWindowView(const Coder& coder)
    : LayerControl(coder)
{
    // A missing key leaves the default of true; a stored false turns dragging off.
    if (auto allows = coder.decodeBool("allowsDraggingWindow"))
        setAllowsDraggingWindow(*allows);
}

void MovableWindowView::mouseDown(const Event& event)
{
    LayerControl::mouseDown(event);
    if (!m_allowsDraggingWindow)
        return;
    if (auto window = this->window())
        window->performWindowDrag(event);
}

} // namespace QRVKUI
