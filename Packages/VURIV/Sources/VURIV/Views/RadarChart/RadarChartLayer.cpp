/*
 * Styles the grid layer with a faint gray fill and a translucent orange one-point stroke, and
 * rebuilds its rings on each frame set through it. A copy keeps the data only when the source is
 * itself a RadarChartLayer.
 */
#include "VURIV/Views/RadarChart/RadarChartLayer.hpp"

#include "Platform/Graphics/Color.hpp"

namespace VURIV {

using namespace platform;

RadarChartLayer::RadarChartLayer()
{
    initialize();
}

RadarChartLayer::RadarChartLayer(const Layer& other)
    : ShapeLayer(other)
{
    if (auto* chart = dynamic_cast<const RadarChartLayer*>(&other))
        m_data = chart->m_data;
}

void RadarChartLayer::initialize()
{
    setFillColor(Color::grayColor().withAlphaComponent(0.1));
    setStrokeColor(Color::sRGB(1, 0.5, 0).withAlphaComponent(0.6));
    setLineWidth(1.0);
}

void RadarChartLayer::setFrame(const Rect& frame)
{
    ShapeLayer::setFrame(frame);
    setPath(gridPath());
}

void RadarChartLayer::setFrameSize(Size size)
{
    setFrame({ frame().origin, size });
}

Path RadarChartLayer::gridPath() const
{
    Path path;
    const Rect outer = frame();
    // For a 100 × 80 frame, insets 0 and 25 give rings of 100 × 80 and 50 × 30; inset 50 leaves 0
    // × -20 and is skipped, so the path holds two ellipses.
    for (double inset : { 0.0, 25.0, 50.0, 75.0 }) {
        const Rect ring(
            outer.minX() + inset, outer.minY() + inset, outer.width() - 2 * inset, outer.height() - 2 * inset);
        // Like an inset rectangle that turned null: no ellipse.
        if (ring.size.width <= 0 || ring.size.height <= 0)
            continue;
        path.addPath(Path::ellipse(ring));
    }
    return path;
}

} // namespace VURIV
