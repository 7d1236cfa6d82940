#pragma once

#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Qt/Graphics/PaintTypes.hpp"

namespace platform {

// A drawable path with its own line width: rectangles, rounded rectangles, ovals, or moves, lines
// and curves. Fills and strokes go to the current graphics context in its colours. A value.
class BezierPath {
public:
    BezierPath() = default;

    static BezierPath rect(const Rect& rect);
    static BezierPath roundedRect(const Rect& rect, double xRadius, double yRadius);
    static BezierPath oval(const Rect& rect);

    void moveToPoint(Point p) { m_path.moveTo(p); }
    void lineToPoint(Point p) { m_path.lineTo(p); }
    void curveToPoint(Point end, Point control1, Point control2) { m_path.curveTo(control1, control2, end); }
    void closePath() { m_path.closeSubpath(); }
    void appendPath(const BezierPath& other) { m_path.addPath(other.m_path); }

    int elementCount() const { return static_cast<int>(m_path.elements().size()); }
    // The element's kind; its points go to `points` (three for a curve, one for a move or line).
    PathElementType elementAtIndex(int index, Point* points = nullptr) const;
    bool isEmpty() const { return m_path.isEmpty(); }
    // Bounds of the points (control points included), as the platform gives for straight figures.
    Rect bounds() const { return m_path.boundingBox(); }

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    qt::LineCap lineCapStyle() const { return m_cap; }
    void setLineCapStyle(qt::LineCap cap) { m_cap = cap; }
    qt::LineJoin lineJoinStyle() const { return m_join; }
    void setLineJoinStyle(qt::LineJoin join) { m_join = join; }
    bool usesEvenOddFillRule() const { return m_evenOdd; }
    void setUsesEvenOddFillRule(bool on) { m_evenOdd = on; }

    void transformUsingAffineTransform(const AffineTransform& transform) { m_path = m_path.transformed(transform); }

    // Fills or strokes into the current graphics context; nothing without one.
    void fill() const;
    void stroke() const;
    // Intersects the current context's clip with the path.
    void addClip() const;

    // The layer path with the same elements.
    const Path& cgPath() const { return m_path; }

private:
    Path m_path;
    double m_lineWidth = 1;
    qt::LineCap m_cap = qt::LineCap::butt;
    qt::LineJoin m_join = qt::LineJoin::miter;
    bool m_evenOdd = false;
};

} // namespace platform
