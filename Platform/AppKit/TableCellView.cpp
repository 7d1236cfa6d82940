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

bool TableCellView::setOutlet(const std::string& name, const OutletValue& value)
{
    static const OutletTable<TableCellView> outlets {
        { "textField", &TableCellView::m_textField },
        { "imageView", &TableCellView::m_imageView },
    };
    return outlets.set(*this, name, value) || View::setOutlet(name, value);
}

} // namespace platform
