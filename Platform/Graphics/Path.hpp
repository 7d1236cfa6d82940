#pragma once

#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <array>
#include <vector>

namespace platform {

enum class PathElementType { moveTo, lineTo, curveTo, closePath };

// One element: moveTo and lineTo use point 0; curveTo has two control points, then its end point.
struct PathElement {
    PathElementType type = PathElementType::moveTo;
    std::array<Point, 3> points {};

    bool operator==(const PathElement&) const = default;
};

// Corners of a rectangle by their raw values: which corners a rounded rectangle rounds.
enum CornerMask : unsigned {
    minXMinYCorner = 1,
    maxXMinYCorner = 2,
    minXMaxYCorner = 4,
    maxXMaxYCorner = 8,
    allCorners = 15,
};

// The layer path type: an immutable-by-convention list of elements (value semantics).
class Path {
public:
    Path() = default;
    explicit Path(std::vector<PathElement> elements)
        : m_elements(std::move(elements))
    {
    }

    static Path rect(const Rect& rect);
    // Corners of radius `radius` (clamped to half the shorter side) on the corners in `corners`.
    static Path roundedRect(const Rect& rect, double radius, unsigned corners = allCorners);
    static Path roundedRect(const Rect& rect, double xRadius, double yRadius);
    static Path ellipse(const Rect& rect);

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void closeSubpath();
    void addPath(const Path& other);

    const std::vector<PathElement>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }
    // Bounds of all points, control points included.
    Rect boundingBox() const;
    Path transformed(const AffineTransform& transform) const;

    bool operator==(const Path&) const = default;

    qt::PathData toPathData() const;

private:
    std::vector<PathElement> m_elements;
};

} // namespace platform
