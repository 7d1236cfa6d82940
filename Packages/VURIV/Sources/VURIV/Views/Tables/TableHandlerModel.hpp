#pragma once

#include "Platform/AppKit/TableView.hpp"
#include "Platform/Foundation/IndexSet.hpp"

#include <memory>
#include <optional>

namespace VURIV {

// What an object that serves a table as data source and delegate gets for free: selection and
// reload helpers on the table it names. Main thread only.
class TableHandlerModel : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    // The table served; the helpers do nothing without one.
    virtual std::shared_ptr<platform::TableView> tableView() const = 0;

    // The table's selected rows (none only without a table).
    std::optional<platform::IndexSet> selectedRowIndexes() const;
    // None deselects every row; a set selects exactly those rows.
    void setSelectedRowIndexes(const std::optional<platform::IndexSet>& rows);
    // The selected rows, or every row when none is selected.
    platform::IndexSet selectedIndexesOrAll() const;
    // Reloads; with `preserveSelection` the rows selected before are selected again, except those
    // past the reloaded row count.
    void reloadData(bool preserveSelection);
    void selectAll();
    void selectNone();
};

} // namespace VURIV
