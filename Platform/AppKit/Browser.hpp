#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Foundation/IndexSet.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Browser;

class BrowserDelegate {
public:
    virtual ~BrowserDelegate() = default;
    // The number of rows of a column; nothing lets the browser count the column's items.
    virtual std::optional<int> numberOfRowsInColumn(Browser&, int /*column*/) { return std::nullopt; }
    virtual void selectionDidChange(Browser&) { }
};

// Columns of items, left to right, each with its own selected rows; a column usually lists the
// children of the row selected in the column before it. This is the browser's model: it does not
// draw its columns yet. Main thread only.
class Browser : public View {
public:
    using View::View;

    std::shared_ptr<BrowserDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<BrowserDelegate>& delegate) { m_delegate = delegate; }

    int numberOfColumns() const { return int(m_columns.size()); }
    // The column's item titles; empty for a column that does not exist.
    std::vector<std::string> itemsInColumn(int column) const;
    // Loads a column (at most one past the last): its selection is cleared and the columns to its
    // right, which followed its old selection, are removed. Other columns are left alone (logged).
    void setItemsInColumn(int column, std::vector<std::string> items);
    // The delegate's answer when it gives one, else the column's item count; 0 for no column.
    int numberOfRowsInColumn(int column) const;

    // The rightmost column with a selected row; -1 when nothing is selected.
    int selectedColumn() const;
    // The column's first selected row; -1 when none (or no such column).
    int selectedRowInColumn(int column) const;
    IndexSet selectedRowIndexesInColumn(int column) const;
    // Selects the one row (the rows, those outside the column dropped) in the column and clears the
    // selection of the columns to its right. A row or column that does not exist changes nothing
    // (logged).
    void selectRow(int row, int column);
    void selectRowIndexes(const IndexSet& rows, int column);

private:
    struct Column {
        std::vector<std::string> items;
        IndexSet selection;
    };
    bool isColumn(int column) const { return column >= 0 && column < numberOfColumns(); }

    std::vector<Column> m_columns;
    std::weak_ptr<BrowserDelegate> m_delegate;
};

} // namespace platform
