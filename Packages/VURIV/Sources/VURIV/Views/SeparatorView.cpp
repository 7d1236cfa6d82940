/*
 * Draws one stroked line through the middle of the view in a child shape layer that covers it.
 * setUp makes and styles the layer; after that, orientation and size changes redraw the line
 * through updatePath.
 */
#include "VURIV/Views/SeparatorView.hpp"

#include "Platform/Graphics/ShapeLayer.hpp"

namespace VURIV {

using namespace platform;

SeparatorView::SeparatorView()
    : View(Rect(0, 0, 20, 20))
{
    setUp();
}

SeparatorView::SeparatorView(const Rect&)
    : SeparatorView()
{
}

SeparatorView::SeparatorView(const Coder& coder)
    : View(coder)
{
    setUp();
}

void SeparatorView::setUp()
{
    // The layer exists before updatePath runs, which does nothing while it is null.
    m_divider = std::make_shared<ShapeLayer>();
    setWantsLayer(true);
    layer()->addSublayer(m_divider);
    m_divider->setLineWidth(m_lineWidth);
    m_divider->setStrokeColor(m_strokeColor);
    m_divider->setFillColor(std::nullopt);
    m_divider->setPosition({ 0, 0 });
    updatePath();
}

void SeparatorView::setOrientation(UserInterfaceLayoutOrientation orientation)
{
    m_orientation = orientation;
    updatePath();
}

void SeparatorView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    updatePath();
}

void SeparatorView::updatePath()
{
    if (!m_divider)
        return;
    const auto size = frame().size;
    m_divider->setFrame(Rect({ 0, 0 }, size));
    Path path;
    if (m_orientation == UserInterfaceLayoutOrientation::vertical) {
        // Coordinates start at the layer's origin. In a 20 × 20 view the vertical line runs from
        // (9, 1) to (9, 18), and the horizontal one from (1, 9) to (18, 9).
        path.moveTo({ size.width * 0.5 - 1, 1 });
        path.lineTo({ size.width * 0.5 - 1, size.height - 2 });
    } else {
        path.moveTo({ 1, size.height * 0.5 - 1 });
        path.lineTo({ size.width - 2, size.height * 0.5 - 1 });
    }
    m_divider->setPath(std::move(path));
}

} // namespace VURIV
