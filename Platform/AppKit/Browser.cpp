/*
 * A view-less model of browser columns, each holding item titles and its own selected rows.
 * Loading a column truncates every column to its right. Selecting in a column clears the
 * selections to its right. The delegate may supply row counts, which bound selections, and it is
 * told when a selection is lost or changed. Column or row indices that do not exist are logged and
 * change nothing.
 */
#include "Platform/AppKit/Browser.hpp"

#include "Platform/Log/OSLog.hpp"

#include <algorithm>

namespace platform {

namespace {

    const OSLog& browserLog()
    {
        // The log object is made once, on first use.
        static const OSLog log { "com.muvola.platform", "Browser" };
        return log;
    }

} // namespace

std::vector<std::string> Browser::itemsInColumn(int column) const
{
    // Returns a copy of the items, or an empty list for a column that does not exist.
    return isColumn(column) ? m_columns[std::size_t(column)].items : std::vector<std::string> {};
}

void Browser::setItemsInColumn(int column, std::vector<std::string> items)
{
    // A column equal to numberOfColumns appends one new column.
    if (column < 0 || column > numberOfColumns()) {
        osLog(browserLog(), LogType::error, "No column " + std::to_string(column) + " to load");
        return;
    }
    // Read before the resize discards anything. Example: with a selection in column 2, loading
    // column 1 drops column 2 and notifies the delegate; with a selection only in column 0,
    // nothing is sent.
    const bool hadSelection = selectedColumn() >= column;
    m_columns.resize(std::size_t(column) + 1);
    m_columns[std::size_t(column)] = Column { std::move(items), {} };
    if (hadSelection)
        if (auto delegate = this->delegate())
            delegate->selectionDidChange(*this);
}

int Browser::numberOfRowsInColumn(int column) const
{
    if (!isColumn(column))
        return 0;
    // The delegate's count wins over the item list, with negative answers clamped to 0.
    if (auto delegate = this->delegate())
        if (auto rows = delegate->numberOfRowsInColumn(const_cast<Browser&>(*this), column))
            return std::max(*rows, 0);
    return int(m_columns[std::size_t(column)].items.size());
}

int Browser::selectedColumn() const
{
    // Scans right to left, so the rightmost selected column answers.
    for (int column = numberOfColumns() - 1; column >= 0; --column)
        if (!m_columns[std::size_t(column)].selection.isEmpty())
            return column;
    return -1;
}

int Browser::selectedRowInColumn(int column) const
{
    return isColumn(column) ? m_columns[std::size_t(column)].selection.firstIndex() : -1;
}

IndexSet Browser::selectedRowIndexesInColumn(int column) const
{
    return isColumn(column) ? m_columns[std::size_t(column)].selection : IndexSet {};
}

void Browser::selectRow(int row, int column)
{
    // The row is checked only for an existing column; a missing column falls through to
    // selectRowIndexes, which logs it.
    if (isColumn(column) && (row < 0 || row >= numberOfRowsInColumn(column))) {
        osLog(browserLog(), LogType::error,
            "No row " + std::to_string(row) + " in column " + std::to_string(column) + " to select");
        return;
    }
    selectRowIndexes(IndexSet::single(row), column);
}

void Browser::selectRowIndexes(const IndexSet& rows, int column)
{
    if (!isColumn(column)) {
        osLog(browserLog(), LogType::error, "No column " + std::to_string(column) + " to select in");
        return;
    }
    IndexSet selection = rows;
    const int count = numberOfRowsInColumn(column);
    // Drops rows past the end. With count 3 and rows {1,4,5}, removeRange(3,3) leaves {1}.
    if (selection.lastIndex() >= count)
        selection.removeRange(count, selection.lastIndex() - count + 1);
    bool changed = false;
    // The delegate is told only when some column's selection actually differs.
    for (int index = column; index < numberOfColumns(); ++index) {
        auto& current = m_columns[std::size_t(index)].selection;
        const IndexSet next = index == column ? selection : IndexSet {};
        if (current != next) {
            current = next;
            changed = true;
        }
    }
    if (changed)
        if (auto delegate = this->delegate())
            delegate->selectionDidChange(*this);
}

} // namespace platform
