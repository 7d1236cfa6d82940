/*
 * Draws a divider along the cell's y = 0 edge with a shape layer added to the cell's backing
 * layer. The line's path is rebuilt to the full width of the cell on every resize. Both
 * constructors share initialize. Only they apply the line width and colour to the layer, so the
 * setters take effect only if set before then.
 */
#include "VURIV/Views/Tables/SourceListHeaderCellView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;

namespace {
    Color defaultStroke()
    {
        return MUVUtils::MUVColor::white().withAlphaComponent(0.2);
    }
} // namespace

SourceListHeaderCellView::SourceListHeaderCellView(double lineWidth, std::optional<Color> strokeColor)
    : TableCellView(Rect())
    , m_lineWidth(lineWidth)
    , m_strokeColor(strokeColor.value_or(defaultStroke()))
    , m_divider(std::make_shared<ShapeLayer>())
{
    initialize();
}

// Decoded cells keep the default line width and the default stroke colour.
SourceListHeaderCellView::SourceListHeaderCellView(const Coder& coder)
    : TableCellView(coder)
    , m_strokeColor(defaultStroke())
    , m_divider(std::make_shared<ShapeLayer>())
{
    initialize();
}

void SourceListHeaderCellView::initialize()
{
    setWantsLayer(true);
    layer()->addSublayer(m_divider);
    m_divider->setLineWidth(m_lineWidth);
    m_divider->setStrokeColor(m_strokeColor);
    m_divider->setPosition({ 0, 0 });
    // Re-applying the current size builds the first path before any resize comes in.
    setFrameSize(frame().size);
}

void SourceListHeaderCellView::setFrameSize(const Size& size)
{
    TableCellView::setFrameSize(size);
    // There is no layer to update until the constructor has created m_divider.
    if (!m_divider)
        return;
    QRVKUtils::setFrameSize(*layer(), size);
    Path line;
    line.moveTo({ 0, 0 });
    // For a width of 240, the line runs from (0, 0) to (240, 0).
    line.lineTo({ size.width, 0 });
    m_divider->setPath(line);
}

} // namespace VURIV
