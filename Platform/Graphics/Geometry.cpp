/*
 * Implements the rectangle and affine-transform operations of the geometry header. Rectangles are
 * measured through their min and max edges, so a negative stored size still gives correct results.
 * Transforms compose in row-vector order, where the left operand applies to points first; the
 * mutating translate/scale/rotate calls prepend so the new step acts in the current user space.
 */
#include "Platform/Graphics/Geometry.hpp"

#include <numbers>
#include <ostream>

namespace platform {

bool Rect::contains(const Rect& r) const
{
    // Edges are compared inclusively, so an equal rectangle, or one touching this one's maximum
    // edges from inside, counts as contained.
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const
{
    return intersection(r).has_value();
}

std::optional<Rect> Rect::intersection(const Rect& r) const
{
    const double x0 = std::fmax(minX(), r.minX());
    const double y0 = std::fmax(minY(), r.minY());
    const double x1 = std::fmin(maxX(), r.maxX());
    const double y1 = std::fmin(maxY(), r.maxY());
    // Rectangles that only share an edge have no intersection: for (0, 0, 10, 10) and (10, 0, 5,
    // 5), x0 = x1 = 10, so nothing is returned.
    if (x1 <= x0 || y1 <= y0)
        return std::nullopt;
    return Rect { x0, y0, x1 - x0, y1 - y0 };
}

Rect Rect::united(const Rect& r) const
{
    // An empty side is ignored rather than stretching the union toward its origin; the other side
    // comes back standardized.
    if (isEmpty())
        return r.standardized();
    if (r.isEmpty())
        return standardized();
    const double x0 = std::fmin(minX(), r.minX());
    const double y0 = std::fmin(minY(), r.minY());
    return { x0, y0, std::fmax(maxX(), r.maxX()) - x0, std::fmax(maxY(), r.maxY()) - y0 };
}

Rect Rect::insetBy(double dx, double dy) const
{
    const Rect s = standardized();
    // Works on the standardized rectangle, so dx moves the left edge right even when the stored
    // width is negative; insetBy(2, 3) on (0, 0, 10, 10) gives (2, 3, 6, 4).
    return { s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy };
}

Rect Rect::inset(const EdgeInsets& insets, bool flipped) const
{
    const Rect s = standardized();
    // In a flipped space the top inset lies at the minimum-y edge; otherwise the bottom inset
    // does.
    const double lowY = flipped ? insets.top : insets.bottom;
    const double highY = flipped ? insets.bottom : insets.top;
    return { s.origin.x + insets.left, s.origin.y + lowY, s.size.width - insets.left - insets.right,
        s.size.height - lowY - highY };
}

Rect Rect::integral() const
{
    // An empty rectangle is returned unchanged rather than being rounded outward into a rectangle
    // with area.
    if (isEmpty())
        return *this;
    const double x0 = std::floor(minX());
    const double y0 = std::floor(minY());
    return { x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0 };
}

AffineTransform AffineTransform::rotationByDegrees(double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // With these components apply() gives x' = c·x − s·y and y' = s·x + c·y, so 90 degrees maps
    // (1, 0) to about (0, 1).
    return { c, s, -s, c, 0, 0 };
}

AffineTransform AffineTransform::concatenating(const AffineTransform& o) const
{
    // Row-vector product of this and o: a point goes through this transform first, then through o,
    // so translation(1, 0).concatenating(scale(2, 2)) maps (0, 0) to (2, 0).
    return { m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22, m21 * o.m11 + m22 * o.m21, m21 * o.m12 + m22 * o.m22,
        tX * o.m11 + tY * o.m21 + o.tX, tX * o.m12 + tY * o.m22 + o.tY };
}

void AffineTransform::translateBy(double dx, double dy)
{
    // Prepending makes the translation act on points before the existing transform, that is, in
    // the current user space.
    prepend(translation(dx, dy));
}
void AffineTransform::scaleBy(double sx, double sy)
{
    prepend(scale(sx, sy));
}
void AffineTransform::rotateByDegrees(double degrees)
{
    prepend(rotationByDegrees(degrees));
}

std::optional<AffineTransform> AffineTransform::inverted() const
{
    const double det = m11 * m22 - m12 * m21;
    // A determinant of zero, or one that overflowed to infinity or is NaN, leaves no usable
    // inverse.
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    AffineTransform r { m22 / det, -m12 / det, -m21 / det, m11 / det, 0, 0 };
    // The inverse translation is the negated original translation passed through the inverted
    // linear part, so apply of the inverse undoes tX and tY.
    r.tX = -(tX * r.m11 + tY * r.m21);
    r.tY = -(tX * r.m12 + tY * r.m22);
    return r;
}

Rect AffineTransform::applyToRect(const Rect& r) const
{
    // All four corners are transformed because rotation or shear can make any of them the extreme
    // in x or y.
    const Point corners[] = { apply({ r.minX(), r.minY() }), apply({ r.maxX(), r.minY() }),
        apply({ r.minX(), r.maxY() }), apply({ r.maxX(), r.maxY() }) };
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::fmin(x0, p.x);
        x1 = std::fmax(x1, p.x);
        y0 = std::fmin(y0, p.y);
        y1 = std::fmax(y1, p.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

std::ostream& operator<<(std::ostream& out, const Point& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}
std::ostream& operator<<(std::ostream& out, const Size& s)
{
    return out << "(" << s.width << ", " << s.height << ")";
}
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}

} // namespace platform
