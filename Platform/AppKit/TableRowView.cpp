/*
 * Tracks a row's selected, emphasized and highlight-style state and draws its background and
 * selection from that state. From the same state it derives one background style and pushes it to
 * every cell view among its subviews. Each state setter marks the row for redisplay and applies
 * the style again. Cells added later get the style in didAddSubview, so a cell carries the current
 * style from the moment it joins.
 */
#include "Platform/AppKit/TableRowView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

namespace platform {

TableRowView::TableRowView()
    : TableRowView(Rect())
{
}

TableRowView::TableRowView(const Rect& frame)
    : View(frame)
{
}

TableRowView::TableRowView(const Coder& coder)
    : View(coder)
{
}

void TableRowView::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    setNeedsDisplay(true);
    // Cells must learn the new style, because their text colour follows it.
    updateCellBackgroundStyles();
}

void TableRowView::setEmphasized(bool emphasized)
{
    if (m_emphasized == emphasized)
        return;
    m_emphasized = emphasized;
    setNeedsDisplay(true);
    updateCellBackgroundStyles();
}

BackgroundStyle TableRowView::interiorBackgroundStyle() const
{
    // Only the accent-coloured selection is emphasized; an unemphasized one is a quiet grey on
    // which the cells keep their own text colours.
    return m_selected && m_emphasized && m_highlightStyle != TableViewSelectionHighlightStyle::none
        ? BackgroundStyle::emphasized
        : BackgroundStyle::normal;
}

void TableRowView::updateCellBackgroundStyles()
{
    const auto style = interiorBackgroundStyle();
    for (const auto& subview : subviews())
        if (auto cell = std::dynamic_pointer_cast<TableCellView>(subview))
            cell->setBackgroundStyle(style);
}

void TableRowView::didAddSubview(const std::shared_ptr<View>& subview)
{
    View::didAddSubview(subview);
    // A cell added after the state changed still starts with the current style.
    if (auto cell = std::dynamic_pointer_cast<TableCellView>(subview))
        cell->setBackgroundStyle(interiorBackgroundStyle());
}

void TableRowView::setSelectionHighlightStyle(TableViewSelectionHighlightStyle style)
{
    if (m_highlightStyle == style)
        return;
    m_highlightStyle = style;
    setNeedsDisplay(true);
    updateCellBackgroundStyles();
}

void TableRowView::setBackgroundColor(std::optional<Color> color)
{
    // Only the fill changes, so the cells keep their style.
    if (m_backgroundColor == color)
        return;
    m_backgroundColor = color;
    setNeedsDisplay(true);
}

std::shared_ptr<View> TableRowView::viewAtColumn(int column) const
{
    // Out-of-range columns, negative ones included, give nullptr; a slot in range may itself be
    // null when the table made no cell for it.
    if (column < 0 || column >= numberOfColumns())
        return nullptr;
    return m_columnViews[static_cast<std::size_t>(column)];
}

void TableRowView::drawBackground(const Rect&)
{
    auto* context = GraphicsContext::current();
    // With no colour nothing is filled, so the table's own background shows through.
    if (!context || !m_backgroundColor)
        return;
    context->setFillColor(*m_backgroundColor);
    context->fillRect(bounds());
}

void TableRowView::drawSelection(const Rect&)
{
    auto* context = GraphicsContext::current();
    if (!context || m_highlightStyle == TableViewSelectionHighlightStyle::none)
        return;
    // An unemphasized selection uses a half-grey at 0.35 alpha instead of the accent colour.
    context->setFillColor(m_emphasized ? Color::controlAccentColor() : unemphasizedSelectionColor());
    context->fillRect(bounds());
}

Color TableRowView::unemphasizedSelectionColor()
{
    return Color::calibratedWhite(0.5, 0.35);
}

void TableRowView::draw(const Rect& dirtyRect)
{
    drawBackground(dirtyRect);
    // The selection is drawn over the background, and only while the row is selected.
    if (m_selected)
        drawSelection(dirtyRect);
}

} // namespace platform
