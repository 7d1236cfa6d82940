/*
 * Draws table row selection from a ComponentColor set. The background pair gives the fill and the
 * stroke pair gives the outline, each chosen by whether the row is emphasized. The constructors
 * fill the set from a ready set, from separate colours, or from one colour with derived shades.
 * setColors replaces the set and refreshes the cells' background styles.
 */
#include "QRVKUI/Tables/QVTableRowView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/BezierPath.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

namespace QRVKUI {

QVTableRowView::QVTableRowView(std::shared_ptr<ComponentColor> colors, std::optional<double> cornerRadius)
    : TableRowView(platform::Rect())
{
    if (colors)
        m_colors = std::move(colors);
    if (cornerRadius)
        m_cornerRadius = *cornerRadius;
}

QVTableRowView::QVTableRowView(std::optional<platform::Color> emphasizedColor,
    std::optional<platform::Color> unemphasizedColor, std::optional<platform::Color> strokeColor,
    std::optional<platform::Color>, std::optional<double> cornerRadius)
    : TableRowView(platform::Rect())
{
    using Key = ComponentColor::Key;
    if (emphasizedColor) {
        // Each given colour overrides only its half of the background pair; the other half keeps
        // the value from the set the member starts with.
        auto pair = m_colors->get(Key::background);
        pair.selected = *emphasizedColor;
        m_colors->set(Key::background, pair);
    }
    if (unemphasizedColor) {
        auto pair = m_colors->get(Key::background);
        pair.unselected = *unemphasizedColor;
        m_colors->set(Key::background, pair);
    }
    // The unemphasized outline is the stroke colour itself; the emphasized one is lighter. The
    // separate unemphasized stroke colour is accepted and not used.
    if (strokeColor) {
        m_colors->set(Key::stroke, SelectedColor(QRVKUtils::lighter(*strokeColor, 0.2), *strokeColor));
    }
    if (cornerRadius)
        m_cornerRadius = *cornerRadius;
}

// From one colour: the emphasized fill is the colour as is, the unemphasized fill is darkened by
// 0.5, and the stroke is lightened by 0.2, with its emphasized outline lightened by a further 0.2.
// The colour darkened by 0.3 goes to the unused parameter.
QVTableRowView::QVTableRowView(platform::Color color, std::optional<double> cornerRadius)
    : QVTableRowView(color, QRVKUtils::darker(color, 0.5), QRVKUtils::lighter(color, 0.2),
        QRVKUtils::darker(color, 0.3), cornerRadius)
{
}

QVTableRowView::QVTableRowView(const platform::Coder& coder)
    : TableRowView(coder)
{
}

void QVTableRowView::setColors(std::shared_ptr<ComponentColor> colors)
{
    // Assigning the same shared set does nothing, so the cells are not refreshed.
    if (m_colors == colors)
        return;
    m_colors = std::move(colors);
    updateCellBackgroundStyles();
}

platform::BackgroundStyle QVTableRowView::interiorBackgroundStyle() const
{
    if (!isSelected() || selectionHighlightStyle() == platform::TableViewSelectionHighlightStyle::none)
        return platform::BackgroundStyle::normal;
    platform::Appearance::Scope look(effectiveAppearance());
    const platform::Color fill = selectionFill(isEmphasized()).concrete();
    // Example: opaque pure blue gives 0.114 and the emphasized style; opaque white gives 1.0 and
    // the normal style.
    const double luminance = 0.299 * fill.redComponent() + 0.587 * fill.greenComponent() + 0.114 * fill.blueComponent();
    // A faint fill lets the row's ground show through: the texts keep their colours there.
    return fill.alphaComponent() >= 0.5 && luminance < 0.5 ? platform::BackgroundStyle::emphasized
                                                           : platform::BackgroundStyle::normal;
}

platform::Color QVTableRowView::selectionFill(bool emphasized) const
{
    const platform::Color fill = m_colors->get(ComponentColor::Key::background).forState(emphasized);
    // An unemphasized fill equal to the control background colour is replaced by the platform's
    // unemphasized selection colour.
    if (!emphasized && fill == platform::Color::controlBackgroundColor())
        return platform::TableRowView::unemphasizedSelectionColor();
    return fill;
}

void QVTableRowView::drawSelection(const platform::Rect&)
{
    auto* context = platform::GraphicsContext::current();
    if (!context || selectionHighlightStyle() == platform::TableViewSelectionHighlightStyle::none)
        return;
    using Key = ComponentColor::Key;
    const bool emphasized = isEmphasized();
    const platform::Color fill = selectionFill(emphasized);
    const platform::Color outline = m_colors->get(Key::stroke).forState(emphasized);
    const platform::Rect rowBounds = bounds();
    // Example: a radius of 8 drops to 0 for rows narrower than 16.
    const double radius = m_cornerRadius * 2 > rowBounds.width() ? 0 : m_cornerRadius;
    // A radius of 2 or less fills the full bounds with square corners. A larger one rounds a
    // rectangle inset by 4 horizontally and 1 vertically.
    const auto shape = radius <= 2 ? platform::BezierPath::rect(rowBounds)
                                   : platform::BezierPath::roundedRect(rowBounds.insetBy(4, 1), radius, radius);
    context->setFillColor(fill);
    shape.fill();
    // The outline is stroked on a copy of the shape. A line width of 0 or less draws no outline.
    if (m_lineWidth > 0) {
        auto stroked = shape;
        stroked.setLineWidth(m_lineWidth);
        context->setStrokeColor(outline);
        stroked.stroke();
    }
}

} // namespace QRVKUI
