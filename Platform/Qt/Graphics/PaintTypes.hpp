#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Plain values that cross the Qt boundary. The graphics layer converts its own geometry and
// colours to these, so no Qt type leaks out of Platform/Qt.
namespace platform::qt {

// Straight (not premultiplied) colour components in 0...1.
struct Rgba {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
};

struct PointF {
    double x = 0;
    double y = 0;
};

struct RectF {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy (row-vector convention, as an affine transform).
struct Transform {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// A rectangle whose corners in `corners` (bits: min x min y 1, max x min y 2, min x max y 4, max x
// max y 8) are quarter circles of `radius`, limited to half the shorter side; with a `ringWidth`, the
// ring between it and the same shape inset by that width, whose radius is less by that width: the
// shapes of a layer's background and border.
struct RoundedRectShape {
    RectF rect;
    double radius = 0;
    unsigned corners = 15;
    double ringWidth = 0;
};

enum class PathElementKind { moveTo, lineTo, curveTo, closePath };

// One path element; curveTo uses all three points (two controls, then the end), the others point 0.
struct PathElement {
    PathElementKind kind = PathElementKind::moveTo;
    std::array<PointF, 3> points {};
};
using PathData = std::vector<PathElement>;

enum class CompositionMode { sourceOver, copy, sourceAtop, sourceIn, destinationIn, destinationOut, clear };

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
    double width = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dashPattern;
    double dashPhase = 0;
};

enum class TextAlignment { left, center, right, justified };
enum class TextTruncation { none, start, middle, end };

struct TextStyle {
    TextAlignment alignment = TextAlignment::left;
    bool wrapped = false;
    TextTruncation truncation = TextTruncation::none;
};

struct GradientStop {
    double location = 0;
    Rgba color;
};

// A shadow cast by a composited group, in device pixels.
struct GroupShadow {
    Rgba color;
    double blurRadius = 0;
    double offsetX = 0;
    double offsetY = 0;
};

// How a group of drawing is composited back: its opacity, an optional antialiased mask (a path under
// `maskTransform`, mapping to device pixels) and an optional shadow drawn beneath it.
struct GroupOptions {
    double opacity = 1;
    std::optional<PathData> mask;
    Transform maskTransform;
    std::optional<GroupShadow> shadow;
};

} // namespace platform::qt
