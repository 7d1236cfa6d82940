/*
 * Draws a ring progress indicator from two shape sublayers that share one circle path: an optional
 * track underneath and the progress arc on top. relayout sizes both sublayers, rebuilds the circle
 * from the layer's bounds and sets the arc's stroke start to 1 minus the progress. The visible
 * part is therefore the tail of the path, which ends at the top. setProgress, setFrameSize and
 * initialize all go through relayout. Colours and the interior fill are stored so a track that
 * updateTrack creates later picks them up.
 */
#include "VURIV/Controls/Progress/CircularProgressLayer.hpp"

#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VURIV {

using namespace platform;

namespace {
    // The platform's dark grey.
    Color darkGray()
    {
        return Color::calibratedWhite(1.0 / 3.0);
    }
}

double CircularProgressLayer::rawValue(Direction direction)
{
    // Clockwise maps to -1 and counter-clockwise to 1; directionFromRawValue inverts this with
    // exact comparisons and returns nullopt for any other value, such as 0 or 0.5.
    return direction == Direction::clockwise ? -1.0 : 1.0;
}

std::optional<CircularProgressLayer::Direction> CircularProgressLayer::directionFromRawValue(double raw)
{
    if (raw == -1.0)
        return Direction::clockwise;
    if (raw == 1.0)
        return Direction::counterClockwise;
    return std::nullopt;
}

CircularProgressLayer::CircularProgressLayer()
    : CircularProgressLayer(Size(14, 14))
{
}

CircularProgressLayer::CircularProgressLayer(Size size)
    : m_progressLayer(std::make_shared<ShapeLayer>())
    , m_trackColor(darkGray())
{
    QRVKUtils::setFrameSize(*this, size);
    initialize();
}

CircularProgressLayer::CircularProgressLayer(const Layer&)
    : m_progressLayer(std::make_shared<ShapeLayer>())
    , m_trackColor(darkGray())
{
    // The other layer is ignored, and unlike the size constructor no frame size is set here.
    initialize();
}

void CircularProgressLayer::initialize()
{
    // The stroke is centred on a circle of radius min(W, H) / 2, so half its width lies outside
    // the bounds and masking would cut it off.
    setMasksToBounds(false);
    setContentsGravity(ContentsGravity::center);
    // The arc is added first; updateTrack then inserts the track at index 0, beneath it.
    addSublayer(m_progressLayer);
    m_progressLayer->setStrokeStart(0);
    m_progressLayer->setStrokeEnd(1);
    m_progressLayer->setLineWidth(m_strokeWidth);
    m_progressLayer->setFillColor(std::nullopt);
    m_drawBackground = true;
    updateTrack();
    m_progressColor = Color::whiteColor();
    m_progressLayer->setStrokeColor(m_progressColor);
    // With progress still 0, relayout sets the stroke start to 1, so the ring starts with no
    // visible arc.
    relayout();
}

void CircularProgressLayer::setStrokeWidth(double width)
{
    m_strokeWidth = width;
    // Only the line width changes here; the inset frames of the sublayers follow at the next
    // relayout.
    m_progressLayer->setLineWidth(width);
}

void CircularProgressLayer::setProgress(double progress)
{
    m_progress = progress;
    if (progress > 0) {
        relayout();
        return;
    }
    // Equal start and end hide the arc. Values at or below 0, and NaN, which fails the comparison,
    // land here without a relayout.
    m_progressLayer->setStrokeStart(1.0);
    m_progressLayer->setStrokeEnd(1.0);
}

void CircularProgressLayer::setProgressColor(Color color)
{
    m_progressColor = color;
    m_progressLayer->setStrokeColor(color);
}

void CircularProgressLayer::setTrackColor(Color color)
{
    m_trackColor = color;
    if (m_trackLayer)
        m_trackLayer->setStrokeColor(color);
}

void CircularProgressLayer::setInteriorBackgroundColor(std::optional<Color> color)
{
    m_interiorBackgroundColor = color;
    if (m_trackLayer)
        m_trackLayer->setFillColor(color);
}

void CircularProgressLayer::setDrawBackground(bool draw)
{
    m_drawBackground = draw;
    updateTrack();
}

void CircularProgressLayer::updateTrack()
{
    if (!m_drawBackground) {
        if (m_trackLayer) {
            // Taken out through this layer: a track added while the layer was being made has no
            // link back to it.
            auto layers = sublayers();
            std::erase(layers, std::static_pointer_cast<Layer>(m_trackLayer));
            setSublayers(std::move(layers));
        }
        m_trackLayer = nullptr;
        return;
    }
    // An existing track is kept, so repeated calls with true make only one.
    if (m_trackLayer)
        return;
    m_trackLayer = std::make_shared<QRVKUI::ActionCAShapeLayer>();
    m_trackLayer->setStrokeStart(0);
    m_trackLayer->setStrokeEnd(1);
    m_trackLayer->setLineWidth(m_strokeWidth);
    m_trackLayer->setFillColor(m_interiorBackgroundColor);
    m_trackLayer->setStrokeColor(m_trackColor);
    // The new track gets its frame and circle path only at the next relayout.
    insertSublayer(m_trackLayer, 0);
}

void CircularProgressLayer::setFrameSize(Size size)
{
    QRVKUtils::setFrameSize(*this, size);
    relayout();
}

BezierPath CircularProgressLayer::circlePath() const
{
    const double width = bounds().width();
    const double height = bounds().height();
    const double radius = std::min(width, height) / 2;
    BezierPath path;
    // 361 points at one-degree steps; the last point repeats the first and closes the circle.
    for (int i = 0; i <= 360; ++i) {
        const double angle = i * std::numbers::pi / 180;
        const double x = radius * std::cos(angle);
        const double y = radius * std::sin(angle);
        // A quarter turn counter-clockwise, then to the centre: the circle starts at the top.
        const Point point(-y + width / 2, x + height / 2);
        // For a 14 × 14 layer the radius is 7: i = 0 gives (7, 14), the top, and i = 90 gives (0,
        // 7), the left side.
        i == 0 ? path.moveToPoint(point) : path.lineToPoint(point);
    }
    return path;
}

void CircularProgressLayer::relayout()
{
    const auto placeInside = [this](Layer& layer) {
        Rect inset = frame().insetBy(m_strokeWidth, m_strokeWidth);
        // The origin is reset to 0 so the sublayer's coordinates line up with the parent's origin,
        // and the circle, centred on half the parent's width and height, stays centred.
        inset.origin = { 0, 0 };
        layer.setFrame(inset);
    };
    placeInside(*m_progressLayer);
    const Path circle = QRVKUtils::toCGPath(circlePath());
    m_progressLayer->setPath(circle);
    if (m_trackLayer) {
        placeInside(*m_trackLayer);
        m_trackLayer->setPath(circle);
    }
    // Example: progress 0.25 gives a stroke start of 0.75, so the last quarter of the path shows,
    // which is the arc from the right side up to the top.
    m_progressLayer->setStrokeStart(1 - m_progress);
    m_progressLayer->setStrokeEnd(1.0);
}

} // namespace VURIV
