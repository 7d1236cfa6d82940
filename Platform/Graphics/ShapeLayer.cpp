/*
 * Holds a shape layer's path, fill and stroke settings and draws them. Each setter returns early
 * on an unchanged value and otherwise calls willChangeValueForKey before storing; valueForKey and
 * setValueForKey expose the animatable ones by name. Drawing reads each animatable setting as
 * presented now. A partial stroke goes through trimmedPath, which flattens curves into polylines,
 * measures their length and keeps the stretch between the two fractions.
 */
#include "Platform/Graphics/ShapeLayer.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

void ShapeLayer::setPath(Path path)
{
    // Paths are compared element by element, so setting an equal path announces nothing.
    if (path == m_path)
        return;
    willChangeValueForKey("path");
    m_path = std::move(path);
}

void ShapeLayer::setFillColor(std::optional<Color> color)
{
    if (color == m_fillColor)
        return;
    willChangeValueForKey("fillColor");
    m_fillColor = color;
}

void ShapeLayer::setStrokeColor(std::optional<Color> color)
{
    if (color == m_strokeColor)
        return;
    willChangeValueForKey("strokeColor");
    m_strokeColor = color;
}

void ShapeLayer::setLineWidth(double width)
{
    if (width == m_lineWidth)
        return;
    willChangeValueForKey("lineWidth");
    m_lineWidth = width;
}

void ShapeLayer::setStrokeStart(double fraction)
{
    if (fraction == m_strokeStart)
        return;
    willChangeValueForKey("strokeStart");
    m_strokeStart = fraction;
}

void ShapeLayer::setStrokeEnd(double fraction)
{
    if (fraction == m_strokeEnd)
        return;
    willChangeValueForKey("strokeEnd");
    m_strokeEnd = fraction;
}

namespace {

    // The path as polylines, one per subpath; a closed subpath repeats its first point.
    std::vector<std::vector<Point>> flattened(const Path& path)
    {
        // A lineTo or curveTo before any moveTo starts a polyline at current, which begins as the
        // default Point; after a close with no new moveTo, later segments continue the same
        // polyline from its first point.
        std::vector<std::vector<Point>> lines;
        Point current;
        for (const auto& e : path.elements()) {
            switch (e.type) {
            case PathElementType::moveTo:
                lines.push_back({ e.points[0] });
                current = e.points[0];
                break;
            case PathElementType::lineTo:
                if (lines.empty())
                    lines.push_back({ current });
                lines.back().push_back(e.points[0]);
                current = e.points[0];
                break;
            case PathElementType::curveTo: {
                if (lines.empty())
                    lines.push_back({ current });
                const Point p0 = current, p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
                // Each curve becomes 16 straight pieces at evenly spaced t; i starts at 1 because
                // the curve's start is already the polyline's last point. At t = 0.5 the weights
                // are 1/8, 3/8, 3/8 and 1/8.
                constexpr int steps = 16;
                for (int i = 1; i <= steps; ++i) {
                    const double t = double(i) / steps, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    lines.back().push_back(
                        { a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y });
                }
                current = p3;
                break;
            }
            case PathElementType::closePath:
                if (!lines.empty() && !lines.back().empty()) {
                    // Closing appends the first point so the closing edge counts toward the
                    // length.
                    lines.back().push_back(lines.back().front());
                    current = lines.back().front();
                }
                break;
            }
        }
        return lines;
    }

    double distance(Point a, Point b)
    {
        return std::hypot(b.x - a.x, b.y - a.y);
    }

} // namespace

Path trimmedPath(const Path& path, double start, double end)
{
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    // Fractions are clamped to 0…1; an empty or reversed range gives an empty path.
    if (start >= end)
        return {};
    const auto lines = flattened(path);
    double total = 0;
    for (const auto& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            total += distance(line[i - 1], line[i]);
    // Written as !(total > 0) so a path with no length, or a NaN total, gives an empty path
    // instead of being divided by.
    if (!(total > 0))
        return {};
    // Fractions become arc lengths over all subpaths together: with total 200, start 0.25 and end
    // 0.75 keep the stretch from 50 to 150.
    const double from = start * total;
    const double to = end * total;
    Path result;
    double walked = 0;
    for (const auto& line : lines) {
        bool open = false;
        for (std::size_t i = 1; i < line.size(); ++i) {
            const Point a = line[i - 1], b = line[i];
            const double length = distance(a, b);
            const double s0 = walked, s1 = walked + length;
            walked = s1;
            // Segments wholly outside the range are skipped, and zero-length ones too, since at()
            // divides by length; walked is advanced first so later segments keep their true
            // positions.
            if (s1 < from || s0 > to || length == 0)
                continue;
            auto at = [&](double s) {
                const double t = std::clamp((s - s0) / length, 0.0, 1.0);
                return Point { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
            };
            // Each polyline opens its own subpath at its first kept segment, so the gap between
            // subpaths stays a gap.
            if (!open) {
                result.moveTo(at(std::max(from, s0)));
                open = true;
            }
            result.lineTo(at(std::min(to, s1)));
        }
    }
    return result;
}

AnimatableValue ShapeLayer::valueForKey(const std::string& key) const
{
    // An absent colour reads as clear, so a colour value is always reported.
    if (key == "fillColor")
        return m_fillColor.value_or(Color::clearColor());
    if (key == "strokeColor")
        return m_strokeColor.value_or(Color::clearColor());
    if (key == "lineWidth")
        return m_lineWidth;
    if (key == "strokeStart")
        return m_strokeStart;
    if (key == "strokeEnd")
        return m_strokeEnd;
    return Layer::valueForKey(key);
}

bool ShapeLayer::setValueForKey(const std::string& key, const AnimatableValue& value)
{
    // A colour set by key always makes the optional colour present; a value of the wrong type or
    // an unknown key goes on to Layer.
    if (auto c = std::get_if<Color>(&value); c && (key == "fillColor" || key == "strokeColor")) {
        key == "fillColor" ? setFillColor(*c) : setStrokeColor(*c);
        return true;
    }
    if (auto d = std::get_if<double>(&value); d && key == "lineWidth") {
        setLineWidth(*d);
        return true;
    }
    if (auto d = std::get_if<double>(&value); d && (key == "strokeStart" || key == "strokeEnd")) {
        key == "strokeStart" ? setStrokeStart(*d) : setStrokeEnd(*d);
        return true;
    }
    return Layer::setValueForKey(key, value);
}

void ShapeLayer::drawInContext(GraphicsContext& context)
{
    // An empty path returns before Layer::drawInContext too, so the base drawing is skipped as
    // well.
    if (m_path.isEmpty())
        return;
    const std::optional<Color> fill = m_fillColor ? std::optional(presented("fillColor", *m_fillColor)) : std::nullopt;
    // The fill is skipped when its presented colour is fully transparent; m_evenOdd chooses the
    // fill rule.
    if (fill && fill->alphaComponent() > 0) {
        context.setFillColor(*fill);
        context.fillPath(m_path, m_evenOdd);
    }
    const double width = presented("lineWidth", m_lineWidth);
    if (m_strokeColor && width > 0) {
        context.setStrokeColor(presented("strokeColor", *m_strokeColor));
        qt::StrokeStyle style;
        style.width = width;
        style.cap = m_lineCap;
        style.join = m_lineJoin;
        style.dashPattern = m_dashPattern;
        const double start = presented("strokeStart", m_strokeStart);
        const double end = presented("strokeEnd", m_strokeEnd);
        // The full range strokes the original path with its exact curves; a partial range strokes
        // the flattened piece, and nothing when that piece is empty.
        if (start <= 0 && end >= 1)
            context.strokePath(m_path, style);
        else if (auto part = trimmedPath(m_path, start, end); !part.isEmpty())
            context.strokePath(part, style);
    }
    Layer::drawInContext(context);
}

} // namespace platform
