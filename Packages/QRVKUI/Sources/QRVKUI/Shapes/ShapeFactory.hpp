#pragma once

#include "Platform/Graphics/BezierPath.hpp"

namespace QRVKUI::ShapeFactory {

// The kit's standard shapes.
enum class Shape { line, markerDown, markerUp, oval };

// The shape in the box (0, 0)-(width, height), y up. Throws "invalid size (w, h)" (code 1) unless
// both sides are above 0. A line reaches one point left of the box.
platform::BezierPath create(Shape shape, platform::Size size);
// The same, moved to the rectangle's origin.
platform::BezierPath create(Shape shape, const platform::Rect& rect);

} // namespace QRVKUI::ShapeFactory
