/*
 * Draws separators for a pill-shaped container. Each frame-size change and each layer update calls
 * relayout. Relayout collects the visible subviews, orders them by left edge, moves the first to x
 * = 0, and builds one path of vertical lines midway between neighbours. The path goes to a shape
 * layer that initialize adds alongside the corner radius and background. Colour, width and margin
 * are read only during relayout.
 */
#include "VURIV/Views/HorizontalDividedPillView.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/Graphics/Path.hpp"

#include <algorithm>
#include <limits>
#include <vector>

namespace VURIV {

using namespace platform;

HorizontalDividedPillView::HorizontalDividedPillView()
    : HorizontalDividedPillView(Rect())
{
}

HorizontalDividedPillView::HorizontalDividedPillView(const Rect& frame)
    : LayerControl(frame)
    , m_separatorColor(MUVUtils::MUVColor::textColor().withAlphaComponent(0.2))
    , m_cornerRadius(UIConstants::componentCornerRadiusSmall)
{
    initialize();
}

HorizontalDividedPillView::HorizontalDividedPillView(const Coder& coder)
    : LayerControl(coder)
    , m_separatorColor(MUVUtils::MUVColor::textColor().withAlphaComponent(0.2))
    , m_cornerRadius(UIConstants::componentCornerRadiusSmall)
{
    initialize();
}

void HorizontalDividedPillView::initialize()
{
    layer()->addSublayer(m_separatorLayer);
    layer()->setCornerRadius(UIConstants::componentCornerRadiusSmall);
    layer()->setBackgroundColor(MUVUtils::MUVColor::componentBackgroundColor());
}

double HorizontalDividedPillView::cornerRadius() const
{
    // For example, a stored radius of 4 with a width of 6 gives 2 (8 > 6); with a width of 10 it
    // gives 4.
    return 2 * m_cornerRadius <= bounds().width() ? m_cornerRadius : 2;
}

void HorizontalDividedPillView::relayout()
{
    // Without subviews the previous path stays.
    if (subviews().empty())
        return;
    std::vector<std::shared_ptr<View>> visible;
    for (auto& subview : subviews())
        if (!subview->isHidden())
            visible.push_back(subview);
    // A stable sort keeps the subview order among equal left edges.
    std::stable_sort(visible.begin(), visible.end(),
        [](const auto& a, const auto& b) { return a->frame().minX() < b->frame().minX(); });

    const double width = frame().width();
    // With every subview hidden the average is unbounded for a view that has a width, so the
    // separators are cleared; a view without width keeps them.
    double average = std::numeric_limits<double>::infinity();
    if (!visible.empty())
        average = width / double(visible.size());
    else if (width == 0)
        return;
    // For example, a width of 12 over 3 visible subviews averages 4, which is not above the
    // default 4, so the old path stays.
    if (!(m_minimumSegmentWidth < average))
        return;

    Path path;
    const double height = frame().height();
    for (std::size_t i = 0; i < visible.size(); ++i) {
        // A negative count acts as 0 and stops at i = 0, before the first subview moves, leaving
        // an empty path. With a count of 1 and 3 visible subviews, one line is drawn.
        if (m_dividerCount && i >= std::size_t(std::max(0, *m_dividerCount)))
            break;
        // Moved before its frame is read below, so the first gap uses the new position.
        if (i == 0)
            visible[0]->setFrameOrigin({ 0, visible[0]->frame().minY() });
        if (i + 1 >= visible.size())
            break;
        const Rect left = visible[i]->frame();
        const Rect right = visible[i + 1]->frame();
        // The midpoint of the gap: a left maxX of 40 and a right minX of 50 give 45.
        const double x = left.maxX() + (right.minX() - left.maxX()) / 2;
        path.moveTo({ x, m_margin });
        // With a height of 20 and a margin of 2, the line runs from 2 to 16.
        path.lineTo({ x, height - 2 * m_margin });
    }
    // Stroke settings are reapplied on each pass, which is when their setters take effect.
    m_separatorLayer->setPath(path);
    m_separatorLayer->setLineWidth(m_lineWidth);
    m_separatorLayer->setStrokeColor(m_separatorColor);
}

void HorizontalDividedPillView::setFrameSize(const Size& size)
{
    // The base runs first so that relayout reads the new frame.
    LayerControl::setFrameSize(size);
    relayout();
}

void HorizontalDividedPillView::updateLayer()
{
    relayout();
}

} // namespace VURIV
