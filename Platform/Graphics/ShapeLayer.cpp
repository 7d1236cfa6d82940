#include "Platform/Graphics/ShapeLayer.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

void ShapeLayer::setPath(Path path)
{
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

    Point lerp(Point a, Point b, double t)
    {
        return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
    }

    // The path as polylines: curves are flattened into short segments, closes become lines.
    std::vector<std::vector<Point>> polylines(const Path& path)
    {
        std::vector<std::vector<Point>> lines;
        Point start;
        Point current;
        for (auto& element : path.elements()) {
            switch (element.type) {
            case PathElementType::moveTo:
                start = current = element.points[0];
                lines.push_back({ current });
                break;
            case PathElementType::lineTo:
                if (lines.empty())
                    lines.push_back({ current });
                current = element.points[0];
                lines.back().push_back(current);
                break;
            case PathElementType::curveTo: {
                if (lines.empty())
                    lines.push_back({ current });
                const Point p0 = current;
                constexpr int steps = 16;
                for (int i = 1; i <= steps; ++i) {
                    const double t = double(i) / steps;
                    const Point a = lerp(p0, element.points[0], t);
                    const Point b = lerp(element.points[0], element.points[1], t);
                    const Point c = lerp(element.points[1], element.points[2], t);
                    lines.back().push_back(lerp(lerp(a, b, t), lerp(b, c, t), t));
                }
                current = element.points[2];
                break;
            }
            case PathElementType::closePath:
                if (!lines.empty())
                    lines.back().push_back(start);
                current = start;
                break;
            }
        }
        return lines;
    }

} // namespace

Path ShapeLayer::trimmed(const Path& path, double start, double end)
{
    auto lines = polylines(path);
    double total = 0;
    for (auto& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    const double from = std::clamp(start, 0.0, 1.0) * total;
    const double to = std::clamp(end, 0.0, 1.0) * total;
    Path result;
    if (!(to > from))
        return result;
    double walked = 0;
    for (auto& line : lines) {
        bool open = false;
        for (std::size_t i = 1; i < line.size(); ++i) {
            const Point a = line[i - 1];
            const Point b = line[i];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const double segmentStart = walked;
            walked += length;
            if (walked <= from || segmentStart >= to || length == 0)
                continue;
            const double t0 = std::max(0.0, (from - segmentStart) / length);
            const double t1 = std::min(1.0, (to - segmentStart) / length);
            if (!open) {
                result.moveTo(lerp(a, b, t0));
                open = true;
            }
            result.lineTo(lerp(a, b, t1));
        }
    }
    return result;
}

AnimatableValue ShapeLayer::valueForKey(const std::string& key) const
{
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
    if (m_path.isEmpty())
        return;
    const std::optional<Color> fill = m_fillColor ? std::optional(presented("fillColor", *m_fillColor)) : std::nullopt;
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
        if (start <= 0 && end >= 1)
            context.strokePath(m_path, style);
        else if (auto part = trimmed(m_path, start, end); !part.isEmpty())
            context.strokePath(part, style);
    }
    Layer::drawInContext(context);
}

} // namespace platform
