/*
 * Builds the kit's shapes as Bézier paths in a box of the given size. The size check comes first.
 * The upward marker is the downward one mirrored, and the rectangle overload translates the result
 * to the rectangle's origin.
 */
#include "QRVKUI/Shapes/ShapeFactory.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

#include <charconv>
#include <string>

namespace QRVKUI::ShapeFactory {

namespace {

    // A number as a floating-point value prints it: always with a decimal point.
    std::string decimal(double value)
    {
        char buffer[64];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        // Example: 3 prints "3" and becomes "3.0"; "2.5" and "1e+20" already hold a point or an
        // exponent, and "inf" and "nan" contain an n, so they stay as they are.
        std::string text(buffer, error == std::errc() ? end : buffer);
        if (text.find_first_of(".en") == std::string::npos)
            text += ".0";
        return text;
    }

    platform::BezierPath markerDown(double w, double h)
    {
        // Since r is half the width, the two curves meet at (r, h). For w 10, h 30 the path goes
        // (5, 0), (0, 15), (0, 25), curves to (5, 30), curves to (10, 25), runs to (10, 15) and
        // closes.
        const double r = w / 2;
        platform::BezierPath path;
        path.moveToPoint({ r, 0 });
        path.lineToPoint({ 0, h / 2 });
        path.lineToPoint({ 0, h - r });
        path.curveToPoint({ r, h }, { 0, h }, { 0, h });
        path.lineToPoint({ w - r, h });
        path.curveToPoint({ w, h - r }, { w, h }, { w, h });
        path.lineToPoint({ w, h / 2 });
        path.closePath();
        return path;
    }

} // namespace

platform::BezierPath create(Shape shape, platform::Size size)
{
    const double w = size.width;
    const double h = size.height;
    // The negated comparisons make NaN sides fail too.
    if (!(w > 0) || !(h > 0))
        throw QRVKUtils::makeError("invalid size (" + decimal(w) + ", " + decimal(h) + ")");
    switch (shape) {
    case Shape::line: {
        platform::BezierPath path;
        path.moveToPoint({ -1, 0 });
        path.lineToPoint({ w, 0 });
        path.lineToPoint({ w, h });
        path.lineToPoint({ -1, h });
        path.closePath();
        return path;
    }
    case Shape::markerDown:
        return markerDown(w, h);
    case Shape::markerUp: {
        auto path = markerDown(w, h);
        // Maps y to h − y, so the point at (r, 0) moves to (r, h) and the shape stays in the same
        // box.
        path.transformUsingAffineTransform({ 1, 0, 0, -1, 0, h });
        return path;
    }
    case Shape::oval:
        return platform::BezierPath::oval({ 0, 0, w, h });
    }
    return {};
}

platform::BezierPath create(Shape shape, const platform::Rect& rect)
{
    auto path = create(shape, rect.size);
    path.transformUsingAffineTransform(platform::AffineTransform::translation(rect.origin.x, rect.origin.y));
    return path;
}

} // namespace QRVKUI::ShapeFactory
