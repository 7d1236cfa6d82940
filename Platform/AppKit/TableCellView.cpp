/*
 * Ties a cell view's background style to its text field: whenever the style or the field changes,
 * the field's cell is told whether it sits on an emphasized background and is then redrawn.
 * Outlets from an interface file fill the text field and image view by name.
 */
#include "Platform/AppKit/TableCellView.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/TextField.hpp"

namespace platform {

TableCellView::TableCellView()
    : TableCellView(Rect())
{
}

TableCellView::TableCellView(const Rect& frame)
    : View(frame)
{
}

TableCellView::TableCellView(const Coder& coder)
    : View(coder)
{
}

void TableCellView::setTextField(std::shared_ptr<TextField> field)
{
    m_textField = std::move(field);
    // A newly set field gets the current style at once.
    applyBackgroundStyle();
}

void TableCellView::setBackgroundStyle(BackgroundStyle style)
{
    // An unchanged style skips the redraw.
    if (m_backgroundStyle == style)
        return;
    m_backgroundStyle = style;
    applyBackgroundStyle();
}

void TableCellView::applyBackgroundStyle()
{
    if (!m_textField)
        return;
    // Only emphasized counts; raised and lowered are treated like normal.
    m_textField->textFieldCell().setOnEmphasizedBackground(m_backgroundStyle == BackgroundStyle::emphasized);
    m_textField->setNeedsDisplay(true);
}

bool TableCellView::setOutlet(const std::string& name, const OutletValue& value)
{
    static const OutletTable<TableCellView> outlets {
        { "textField", &TableCellView::m_textField },
        { "imageView", &TableCellView::m_imageView },
    };
    // Names missing from this table are passed on to View's outlets.
    return outlets.set(*this, name, value) || View::setOutlet(name, value);
}

} // namespace platform
