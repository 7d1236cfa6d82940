/*
 * Builds the separator row on the button base and draws its line with a shape layer added to the
 * row's layer. Both constructors start from the default grid colour and end in
 * finishInitialization, which sets the inset and lays out before the shape layer joins.
 * setFrameSize then rebuilds the path and reapplies the width and colour at each size change.
 */
#include "VURIV/Views/Navigation/NavigationViewSeparator.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;

NavigationViewSeparator::NavigationViewSeparator(std::optional<Color> color, std::optional<double> lineWidth)
    : NavigationViewButton(Rect(0, 0, 200, 30))
    , m_color(MUVUtils::MUVColor::gridColor())
    , m_shapeLayer(std::make_shared<ShapeLayer>())
{
    if (color)
        m_color = *color;
    if (lineWidth)
        m_lineWidth = *lineWidth;
    finishInitialization();
}

NavigationViewSeparator::NavigationViewSeparator(const Coder& coder)
    : NavigationViewButton(coder)
    , m_color(MUVUtils::MUVColor::gridColor())
    , m_shapeLayer(std::make_shared<ShapeLayer>())
{
    finishInitialization();
}

void NavigationViewSeparator::finishInitialization()
{
    // Inset 0 makes the line start at the row's left edge and run its full width.
    setImageInset(0);
    relayout();
    layer()->addSublayer(m_shapeLayer);
}

void NavigationViewSeparator::setColor(Color color)
{
    m_color = color;
    m_shapeLayer->setStrokeColor(m_color);
}

void NavigationViewSeparator::setFrameSize(const Size& size)
{
    NavigationViewButton::setFrameSize(size);
    if (!m_shapeLayer)
        return;
    QRVKUtils::setFrameOrigin(*m_shapeLayer, { 0, 0 });
    const Size frameSize = frame().size;
    Path path;
    // The line runs from x = inset to x = width − 2 × inset at half height: with inset 0 on a 200
    // × 30 row, from (0, 15) to (200, 15).
    path.moveTo({ imageInset(), frameSize.height * 0.5 });
    path.lineTo({ frameSize.width - 2 * imageInset(), frameSize.height * 0.5 });
    m_shapeLayer->setLineWidth(m_lineWidth);
    m_shapeLayer->setStrokeColor(m_color);
    m_shapeLayer->setPath(path);
}

} // namespace VURIV
