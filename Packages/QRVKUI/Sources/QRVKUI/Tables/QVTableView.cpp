/*
 * Sets up a table with fixed defaults when it is made, turns a Control-click into a right click
 * that goes to the registered handler, fixes the drag operations, and adds selection and column
 * lookups. Every constructor funnels into the frame or coder constructor, and both run initialize
 * after the base table exists.
 */
#include "QRVKUI/Tables/QVTableView.hpp"

#include "Platform/AppKit/Coder.hpp"

namespace QRVKUI {

using platform::ModifierFlags;

QVTableView::QVTableView()
    : QVTableView(platform::Rect())
{
}

QVTableView::QVTableView(const platform::Rect& frame)
    : TableView(frame)
{
    // Runs after the base constructor, so these settings replace whatever the base chose.
    initialize();
}

QVTableView::QVTableView(const platform::Coder& coder)
    : TableView(coder)
{
    // For a table read from an interface file, these settings also replace the ones stored in the
    // file.
    initialize();
}

void QVTableView::initialize()
{
    setAllowsColumnReordering(true);
    setAllowsColumnResizing(true);
    setAllowsColumnSelection(true);
    setAllowsEmptySelection(true);
    setAllowsMultipleSelection(true);
    setAllowsTypeSelect(false);
    setBackgroundColor(platform::Color::clearColor());
    setColumnAutoresizingStyle(platform::TableViewColumnAutoresizingStyle::none);
    setControlSize(0);
    setFloatsGroupRows(true);
    setGridStyleMask(platform::TableViewGridLineStyle::solidVertical);
    setIntercellSpacing({ 4, 4 });
    setRowSizeStyle(platform::TableViewRowSizeStyle::custom);
    setSelectionHighlightStyle(platform::TableViewSelectionHighlightStyle::regular);
    setStyle(platform::TableViewStyle::automatic);
    setUsesAlternatingRowBackgroundColors(true);
}

void QVTableView::mouseDown(const platform::Event& event)
{
    // Device-dependent bits are masked off first. Only Control on its own then matches: Control
    // with Shift is still a plain click and goes to the base.
    const auto flags = event.modifierFlags() & ModifierFlags::deviceIndependentFlagsMask;
    if (flags == ModifierFlags::control) {
        // Goes through rightMouseDown, so the enabled check and the handler apply just as they do
        // for a real right click.
        rightMouseDown(event);
        return;
    }
    TableView::mouseDown(event);
}

void QVTableView::rightMouseDown(const platform::Event& event)
{
    // A disabled table drops the click entirely: neither the handler nor the table's own menu sees
    // it.
    if (!isEnabled())
        return;
    if (m_eventHandler) {
        // The handler gets a shared pointer to this same event. The const is cast away because
        // Event holds a non-const pointer.
        m_eventHandler({ Event::Kind::rightClick, std::const_pointer_cast<platform::Event>(event.shared_from_this()) });
        return;
    }
    TableView::rightMouseDown(event);
}

platform::DragOperation QVTableView::draggingEntered(platform::DraggingInfo&)
{
    return platform::DragOperation::copy;
}

platform::DragOperation QVTableView::draggingSessionSourceOperationMaskForDraggingContext(
    platform::DraggingSession&, platform::DraggingContext context)
{
    return context == platform::DraggingContext::withinApplication ? platform::DragOperation::move
                                                                   : platform::DragOperation::copy;
}

void QVTableView::setSelectedRowIndexes(const platform::IndexSet& rows)
{
    // A non-empty set replaces the selection rather than adding to it.
    if (rows.isEmpty())
        deselectAll();
    else
        selectRowIndexes(rows, false);
}

std::shared_ptr<platform::TableColumn> QVTableView::columnTitled(const std::string& title) const
{
    for (auto& column : tableColumns())
        if (column->title() == title)
            return column;
    return nullptr;
}

std::optional<int> QVTableView::indexOfColumnTitled(const std::string& title) const
{
    // Takes two passes: first it finds the column by title, then it finds that column's position
    // by pointer identity. With duplicate titles, this gives the position of the first match.
    auto column = columnTitled(title);
    if (!column)
        return std::nullopt;
    const auto& columns = tableColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == column)
            return static_cast<int>(i);
    return std::nullopt;
}

platform::IndexSet QVTableView::selectedIndexesOrAll() const
{
    if (!selectedRowIndexes().isEmpty())
        return selectedRowIndexes();
    // With no selection, every row from 0 up to the row count is returned.
    return platform::IndexSet::range(0, numberOfRows());
}

void QVTableView::reloadData(bool preserveSelection)
{
    if (!preserveSelection) {
        reloadData();
        return;
    }
    // The selection is copied before the reload. The same indexes are selected again afterwards,
    // not the same items, so if the rows were reordered a different item may end up selected.
    const platform::IndexSet remembered = selectedRowIndexes();
    reloadData();
    selectRowIndexes(remembered, false);
}

} // namespace QRVKUI
