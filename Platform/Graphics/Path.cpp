/*
 * Builds paths as lists of move, line, cubic-curve and close elements, each holding three point
 * slots of which only the type's own are used. The shape factories standardize their rectangle
 * first, so a negative width or height draws the same shape. They approximate each quarter circle
 * with one cubic curve whose control points lie kappa times the radius from the arc's ends.
 * boundingBox, transformed and toPathData each walk the element list; toPathData passes the type
 * across by its integer value, so it relies on qt::PathElementKind listing its kinds in the same
 * order.
 */
#include "Platform/Graphics/Path.hpp"

#include <algorithm>

namespace platform {

namespace {

    // Control distance for a quarter circle drawn with one cubic curve.
    constexpr double kappa = 0.5522847498307936;

} // namespace

Path Path::rect(const Rect& r)
{
    const Rect s = r.standardized();
    Path path;
    path.m_elements.reserve(5);
    path.moveTo({ s.minX(), s.minY() });
    path.lineTo({ s.maxX(), s.minY() });
    path.lineTo({ s.maxX(), s.maxY() });
    path.lineTo({ s.minX(), s.maxY() });
    path.closeSubpath();
    return path;
}

Path Path::roundedRect(const Rect& r, double radius, unsigned corners)
{
    const Rect s = r.standardized();
    // The radius is limited to half the shorter side so opposite corners never overlap: a 100×40
    // rectangle asked for radius 30 gets 20.
    const double rr = std::clamp(radius, 0.0, std::min(s.width(), s.height()) / 2);
    if (rr <= 0 || (corners & allCorners) == 0)
        return rect(s);
    // A corner outside the mask gets radius 0, so its two edges meet at a sharp point and its
    // curve below is skipped.
    auto radiusAt = [&](unsigned corner) { return (corners & corner) ? rr : 0.0; };
    const double x0 = s.minX(), x1 = s.maxX(), y0 = s.minY(), y1 = s.maxY();
    const double a = radiusAt(minXMinYCorner), b = radiusAt(maxXMinYCorner), c = radiusAt(maxXMaxYCorner),
                 d = radiusAt(minXMaxYCorner);
    // k is 1 − kappa, so x1 − b·k puts a control point kappa·b past the arc's start: with b = 20
    // the arc starts at x1 − 20 and its first control point sits at about x1 − 8.95.
    const double k = 1 - kappa;
    Path path;
    // Layers build one per draw: one allocation, not four.
    path.m_elements.reserve(10);
    path.moveTo({ x0 + a, y0 });
    path.lineTo({ x1 - b, y0 });
    if (b > 0)
        path.curveTo({ x1 - b * k, y0 }, { x1, y0 + b * k }, { x1, y0 + b });
    path.lineTo({ x1, y1 - c });
    if (c > 0)
        path.curveTo({ x1, y1 - c * k }, { x1 - c * k, y1 }, { x1 - c, y1 });
    path.lineTo({ x0 + d, y1 });
    if (d > 0)
        path.curveTo({ x0 + d * k, y1 }, { x0, y1 - d * k }, { x0, y1 - d });
    path.lineTo({ x0, y0 + a });
    if (a > 0)
        path.curveTo({ x0, y0 + a * k }, { x0 + a * k, y0 }, { x0 + a, y0 });
    path.closeSubpath();
    return path;
}

Path Path::roundedRect(const Rect& r, double xRadius, double yRadius)
{
    const Rect s = r.standardized();
    // Each radius is clamped to its own half side, so a wide, short rectangle can keep a large
    // horizontal radius; if either ends at zero the shape is the plain rectangle.
    const double rx = std::clamp(xRadius, 0.0, s.width() / 2);
    const double ry = std::clamp(yRadius, 0.0, s.height() / 2);
    if (rx <= 0 || ry <= 0)
        return rect(s);
    const double x0 = s.minX(), x1 = s.maxX(), y0 = s.minY(), y1 = s.maxY();
    const double kx = rx * (1 - kappa), ky = ry * (1 - kappa);
    Path path;
    path.moveTo({ x0 + rx, y0 });
    path.lineTo({ x1 - rx, y0 });
    path.curveTo({ x1 - kx, y0 }, { x1, y0 + ky }, { x1, y0 + ry });
    path.lineTo({ x1, y1 - ry });
    path.curveTo({ x1, y1 - ky }, { x1 - kx, y1 }, { x1 - rx, y1 });
    path.lineTo({ x0 + rx, y1 });
    path.curveTo({ x0 + kx, y1 }, { x0, y1 - ky }, { x0, y1 - ry });
    path.lineTo({ x0, y0 + ry });
    path.curveTo({ x0, y0 + ky }, { x0 + kx, y0 }, { x0 + rx, y0 });
    path.closeSubpath();
    return path;
}

Path Path::ellipse(const Rect& r)
{
    const Rect s = r.standardized();
    const double cx = s.midX(), cy = s.midY(), rx = s.width() / 2, ry = s.height() / 2;
    const double kx = rx * kappa, ky = ry * kappa;
    Path path;
    // Starts at the rightmost point and runs through four quarter curves; a zero-width or
    // zero-height rectangle still yields all six elements, collapsed onto a line.
    path.moveTo({ cx + rx, cy });
    path.curveTo({ cx + rx, cy + ky }, { cx + kx, cy + ry }, { cx, cy + ry });
    path.curveTo({ cx - kx, cy + ry }, { cx - rx, cy + ky }, { cx - rx, cy });
    path.curveTo({ cx - rx, cy - ky }, { cx - kx, cy - ry }, { cx, cy - ry });
    path.curveTo({ cx + kx, cy - ry }, { cx + rx, cy - ky }, { cx + rx, cy });
    path.closeSubpath();
    return path;
}

void Path::moveTo(Point p)
{
    m_elements.push_back({ PathElementType::moveTo, { p } });
}
void Path::lineTo(Point p)
{
    m_elements.push_back({ PathElementType::lineTo, { p } });
}
void Path::curveTo(Point c1, Point c2, Point end)
{
    m_elements.push_back({ PathElementType::curveTo, { c1, c2, end } });
}
void Path::closeSubpath()
{
    m_elements.push_back({ PathElementType::closePath, {} });
}
void Path::addPath(const Path& other)
{
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
}

Rect Path::boundingBox() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const PathElement& e : m_elements) {
        // Points that count per element: three for a curve, none for a close, one otherwise; the
        // unused slots are ignored.
        const int count = e.type == PathElementType::curveTo ? 3 : e.type == PathElementType::closePath ? 0 : 1;
        for (int i = 0; i < count; ++i) {
            const Point p = e.points[static_cast<std::size_t>(i)];
            // The first counted point seeds the box, so a path far from the origin is not
            // stretched back to 0,0; a path with no points gives the default Rect.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    return any ? Rect { x0, y0, x1 - x0, y1 - y0 } : Rect {};
}

Path Path::transformed(const AffineTransform& t) const
{
    Path result = *this;
    for (PathElement& e : result.m_elements)
        for (Point& p : e.points)
            p = t.apply(p);
    return result;
}

qt::PathData Path::toPathData() const
{
    qt::PathData data;
    data.reserve(m_elements.size());
    for (const PathElement& e : m_elements) {
        qt::PathElement q;
        q.kind = static_cast<qt::PathElementKind>(static_cast<int>(e.type));
        // All three slots are copied whatever the element's kind.
        for (std::size_t i = 0; i < 3; ++i)
            q.points[i] = { e.points[i].x, e.points[i].y };
        data.push_back(q);
    }
    return data;
}

} // namespace platform
