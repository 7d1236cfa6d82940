/*
 * Gives the base three palette colours at alphas 0.75, 0.5 and 0.6, no fourth colour and the
 * corner radius, then zeroes the line width. Decoding leaves all of it to the base.
 */
#include "VURIV/Views/Tables/MUVTableRowView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

MUVTableRowView::MUVTableRowView(std::optional<double> cornerRadius)
    : QVTableRowView(MUVColor::buttonDarkHighlightColor().withAlphaComponent(0.75),
        MUVColor::buttonDarkHighlightColor().withAlphaComponent(0.5),
        MUVColor::buttonHighlightColor().withAlphaComponent(0.6), std::nullopt, cornerRadius)
{
    setLineWidth(0);
}

MUVTableRowView::MUVTableRowView(const Coder& coder)
    : QVTableRowView(coder)
{
}

} // namespace VURIV
