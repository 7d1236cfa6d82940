/*
 * Sets up a split view whose divider colour defaults to the dark highlight colour in every
 * constructor, with small helpers over the base's divider positions and arranged panes.
 */
#include "VURIV/Views/MUVSplitView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;

MUVSplitView::MUVSplitView(bool isVertical, std::optional<Color> dividerColor)
    : SplitView(Rect(0, 0, 200, 200))
    , m_dividerColor(dividerColor.value_or(MUVUtils::MUVColor::buttonDarkHighlightColor()))
{
    setVertical(isVertical);
}

MUVSplitView::MUVSplitView(const Rect& frame)
    : SplitView(frame)
    , m_dividerColor(MUVUtils::MUVColor::buttonDarkHighlightColor())
{
}

MUVSplitView::MUVSplitView(const Coder& coder)
    : SplitView(coder)
    , m_dividerColor(MUVUtils::MUVColor::buttonDarkHighlightColor())
{
}

double MUVSplitView::primaryDimension() const
{
    return isVertical() ? frame().width() : frame().height();
}

void MUVSplitView::setRelativePosition(double position, int dividerIndex)
{
    // Example: with the divider's smallest position at 50, a position of 100 puts it at 150.
    setPosition(minPossiblePositionOfDivider(dividerIndex) + position, dividerIndex);
}

std::optional<int> MUVSplitView::indexOf(const std::shared_ptr<View>& arrangedSubview) const
{
    const auto& panes = arrangedSubviews();
    // Panes match by pointer identity, so an equal but distinct view is not found.
    auto found = std::find(panes.begin(), panes.end(), arrangedSubview);
    if (found == panes.end())
        return std::nullopt;
    return int(found - panes.begin());
}

} // namespace VURIV
