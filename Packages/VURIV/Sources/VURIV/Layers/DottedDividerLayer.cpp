/*
 * Builds the divider as one path of 4-point circles, rebuilt from the current frame when the layer
 * is made and on every frame change.
 */
#include "VURIV/Layers/DottedDividerLayer.hpp"

namespace VURIV {

using namespace platform;

DottedDividerLayer::DottedDividerLayer()
{
    initialize();
}

void DottedDividerLayer::initialize()
{
    auto dots = Color::sRGB(1, 1, 1, 0.2);
    setFillColor(dots);
    setStrokeColor(dots);
    relayout();
}

void DottedDividerLayer::setFrame(const Rect& frame)
{
    ShapeLayer::setFrame(frame);
    relayout();
}

void DottedDividerLayer::relayout()
{
    Path path;
    const double width = frame().size.width;
    // The top of each dot sits 2 above the middle, so the dots are centred vertically: a height of
    // 10 gives y 3, and the dots span 3 to 7.
    const double y = frame().size.height / 2 - 2;
    // Width 20 gives dots at x 0, 8 and 16; a zero, negative or NaN width gives an empty path.
    for (double x = 0; width > 0 && x < width; x += 8)
        path.addPath(Path::ellipse(Rect { Point { x, y }, Size { 4, 4 } }));
    setPath(std::move(path));
}

} // namespace VURIV
