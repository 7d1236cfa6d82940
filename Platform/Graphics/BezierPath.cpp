/*
 * Wraps a Path together with stroke settings. Factories build the shape, and drawing goes through
 * GraphicsContext::current(), doing nothing when no context is current. Fill and clip use the
 * even-odd flag; stroke uses the path's own width, cap and join rather than the context's.
 */
#include "Platform/Graphics/BezierPath.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"

namespace platform {

BezierPath BezierPath::rect(const Rect& rect)
{
    BezierPath path;
    path.m_path = Path::rect(rect);
    return path;
}

BezierPath BezierPath::roundedRect(const Rect& rect, double xRadius, double yRadius)
{
    BezierPath path;
    path.m_path = Path::roundedRect(rect, xRadius, yRadius);
    return path;
}

BezierPath BezierPath::oval(const Rect& rect)
{
    BezierPath path;
    path.m_path = Path::ellipse(rect);
    return path;
}

PathElementType BezierPath::elementAtIndex(int index, Point* points) const
{
    const auto& elements = m_path.elements();
    // An out-of-range index returns closePath and leaves points untouched.
    if (index < 0 || index >= static_cast<int>(elements.size()))
        return PathElementType::closePath;
    const PathElement& e = elements[static_cast<std::size_t>(index)];
    if (points) {
        // A curve copies three points, closePath none, and any other element one, so a three-point
        // buffer is always enough.
        const int count = e.type == PathElementType::curveTo ? 3 : e.type == PathElementType::closePath ? 0 : 1;
        for (int i = 0; i < count; ++i)
            points[i] = e.points[static_cast<std::size_t>(i)];
    }
    return e.type;
}

void BezierPath::fill() const
{
    if (auto* context = GraphicsContext::current())
        context->fillPath(m_path, m_evenOdd);
}

void BezierPath::stroke() const
{
    if (auto* context = GraphicsContext::current()) {
        // Built anew on each stroke from this path's settings.
        qt::StrokeStyle style;
        style.width = m_lineWidth;
        style.cap = m_cap;
        style.join = m_join;
        context->strokePath(m_path, style);
    }
}

void BezierPath::addClip() const
{
    if (auto* context = GraphicsContext::current())
        context->clipToPath(m_path, m_evenOdd);
}

} // namespace platform
