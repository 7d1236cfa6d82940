/*
 * Draws an open V from the layer's bounds, redrawn on every frame change. The stroke colour comes
 * only from setState, which picks the selected or unselected stroke colour and applies a vertical
 * flip when flipping is enabled.
 */
#include "VURIV/Layers/VerticalDisclosureIndicatorLayer.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

VerticalDisclosureIndicatorLayer::VerticalDisclosureIndicatorLayer()
    : m_colors(std::make_shared<MUVComponentColor>())
{
    initialize();
}

void VerticalDisclosureIndicatorLayer::initialize()
{
    QRVKUtils::setFrameSize(*this, { 8, 4 });
    setLineWidth(1);
    setFillColor(std::nullopt);
    setBackgroundColor(std::nullopt);
    // Selected is the secondary colour and unselected is gray; setState picks between them through
    // forState.
    m_colors->set(
        QRVKUI::ComponentColor::Key::stroke, QRVKUI::SelectedColor(MUVColor::secondaryColor(), MUVColor::gray()));
    updatePath();
}

void VerticalDisclosureIndicatorLayer::setFrame(const Rect& frame)
{
    ActionCAShapeLayer::setFrame(frame);
    updatePath();
}

// The apex is at the top centre (y 0) and both ends are at the full height: on 8 × 4 bounds the
// path runs (0, 4), (4, 0), (8, 4).
void VerticalDisclosureIndicatorLayer::updatePath()
{
    const double w = bounds().width();
    const double h = bounds().height();
    const double tip = 0;
    const double ends = h;
    Path path;
    path.moveTo({ 0, ends });
    path.lineTo({ w * 0.5, tip });
    path.lineTo({ w, ends });
    // Starting a new subpath before closing means the close applies to that single point, so the V
    // stays open.
    path.moveTo({ w, ends });
    path.closeSubpath();
    setPath(std::move(path));
}

void VerticalDisclosureIndicatorLayer::setState(ControlStateValue state)
{
    m_state = state;
    const bool on = state == ControlStateValue::on;
    // The transform is touched only when flipping is enabled and the flipped state differs from
    // on. If flipping is disabled while the layer is flipped, it stays flipped.
    if (m_flipOnStateChange && m_flipped != on) {
        m_flipped = on;
        // Turned over about its centre (the anchor point), so the frame stays where it was.
        setTransform(on ? AffineTransform::scale(1, -1) : AffineTransform::identity());
    }
    setStrokeColor(m_colors->get(QRVKUI::ComponentColor::Key::stroke).forState(on));
}

} // namespace VURIV
