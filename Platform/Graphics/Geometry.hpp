#pragma once

#include <cmath>
#include <iosfwd>
#include <optional>

namespace platform {

// Geometry in double-precision points. Views and layers are y-up unless flipped.

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
    Point operator+(const Point& o) const { return { x + o.x, y + o.y }; }
    Point operator-(const Point& o) const { return { x - o.x, y - o.y }; }
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s)
        : origin(o)
        , size(s)
    {
    }
    Rect(double x, double y, double width, double height)
        : origin { x, y }
        , size { width, height }
    {
    }

    bool operator==(const Rect&) const = default;

    double minX() const { return std::fmin(origin.x, origin.x + size.width); }
    double minY() const { return std::fmin(origin.y, origin.y + size.height); }
    double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    // Width and height as positive numbers, whatever the sign of the stored size.
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    Point center() const { return { midX(), midY() }; }

    // A rectangle with no area (zero width or height).
    bool isEmpty() const { return size.width == 0 || size.height == 0; }
    // The rectangle with a positive width and height.
    Rect standardized() const { return { minX(), minY(), width(), height() }; }
    // Whether the point lies inside: the minimum edges count, the maximum edges do not.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    // The common part; nothing when the rectangles do not overlap.
    std::optional<Rect> intersection(const Rect& r) const;
    // The smallest rectangle holding both; an empty rectangle does not count.
    Rect united(const Rect& r) const;
    // Moved in by dx on the left and right and dy at the top and bottom (negative values grow it).
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const { return { origin.x + dx, origin.y + dy, size.width, size.height }; }
    // Inset by edge insets; `flipped` says whether top is the minimum-y edge.
    Rect inset(const EdgeInsets& insets, bool flipped = false) const;
    // Smallest rectangle with whole-number edges that holds this one.
    Rect integral() const;
};

// The affine transform of the platform: x' = m11·x + m21·y + tX, y' = m12·x + m22·y + tY.
struct AffineTransform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double dx, double dy) { return { 1, 0, 0, 1, dx, dy }; }
    static AffineTransform scale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    // Counter-clockwise in y-up coordinates for positive angles.
    static AffineTransform rotationByDegrees(double degrees);

    bool operator==(const AffineTransform&) const = default;
    bool isIdentity() const { return *this == AffineTransform {}; }

    // The transform that applies `other` after this one.
    AffineTransform concatenating(const AffineTransform& other) const;
    // Changes the user space the way the platform's translate/scale/rotate do: the new operation
    // applies before the existing transform.
    void translateBy(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotateByDegrees(double degrees);
    // Prepends `other` (the platform's `prependTransform` / a context's `concat`).
    void prepend(const AffineTransform& other) { *this = other.concatenating(*this); }
    void append(const AffineTransform& other) { *this = concatenating(other); }
    std::optional<AffineTransform> inverted() const;

    Point apply(Point p) const { return { m11 * p.x + m21 * p.y + tX, m12 * p.x + m22 * p.y + tY }; }
    Size applyToSize(Size s) const { return { m11 * s.width + m21 * s.height, m12 * s.width + m22 * s.height }; }
    // Bounding box of the transformed rectangle.
    Rect applyToRect(const Rect& r) const;
};

std::ostream& operator<<(std::ostream& out, const Point& p);
std::ostream& operator<<(std::ostream& out, const Size& s);
std::ostream& operator<<(std::ostream& out, const Rect& r);

} // namespace platform
