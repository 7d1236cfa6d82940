#pragma once

// The coverage of rectangles and rounded rectangles worked out from their
// geometry, without a path rasteriser.
#include "Platform/Qt/Graphics/PaintTypes.hpp"

namespace platform::qt {

struct FillCoverage;

// A rectangle in device pixels (y down) whose rounded corners are quarter circles of `radius` in the
// shape's own space, scaled to `rx` by `ry` device pixels. Edges are kept as mapped; coverage takes
// them, and the points of the corners' outlines, to 1/64 pixel as Qt's rasteriser takes a path's
// points. `flatness` is the tolerance, in the shape's space, to which Qt flattens the corners' curves;
// `mirrored` whether the transform flips one axis (which turns the curves the other way).
struct DeviceRoundedRect {
    enum Corner : unsigned { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8 };
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double radius = 0, rx = 0, ry = 0, flatness = 0;
    unsigned corners = 0;
    bool mirrored = false;

    bool operator==(const DeviceRoundedRect&) const = default;
};

// The shape a layer's background or border fills, in device pixels: `outer`, less `inner` (which lies
// inside it) when it is a ring.
struct DeviceShape {
    DeviceRoundedRect outer;
    DeviceRoundedRect inner;
    bool ring = false;

    bool operator==(const DeviceShape&) const = default;
    // The device shape of `shape` through a transform that only scales and translates.
    static DeviceShape map(const RoundedRectShape& shape, const Transform& transform);
    // The same shape moved by whole or fractional pixels.
    DeviceShape translated(double dx, double dy) const;
};

// Each pixel's coverage is the exact area inside it of the shape whose corners are flattened as Qt
// flattens them, rounded down to 1/256 as Qt's antialiasing rasteriser rounds it (full coverage is
// 255): Qt's pixels within a level or two. Straight edges are worked out a row at a time, and only the
// corners' zones are swept. `width` × `height` is the tile; pixels outside it are left out.
FillCoverage shapeCoverage(const DeviceShape& shape, int width, int height);

} // namespace platform::qt
