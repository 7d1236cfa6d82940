/*
 * Selection helpers that work on whatever table the subclass's tableView() returns. Each method
 * fetches the table again and returns early, or returns an empty result, when it is null.
 */
#include "VURIV/Views/Tables/TableHandlerModel.hpp"

namespace VURIV {

using namespace platform;

std::optional<IndexSet> TableHandlerModel::selectedRowIndexes() const
{
    auto table = tableView();
    if (!table)
        return std::nullopt;
    return table->selectedRowIndexes();
}

void TableHandlerModel::setSelectedRowIndexes(const std::optional<IndexSet>& rows)
{
    auto table = tableView();
    if (!table)
        return;
    if (!rows)
        table->deselectAll();
    else
        table->selectRowIndexes(*rows, false);
}

IndexSet TableHandlerModel::selectedIndexesOrAll() const
{
    auto table = tableView();
    if (!table)
        return {};
    if (!table->selectedRowIndexes().isEmpty())
        return table->selectedRowIndexes();
    // For example, with 5 rows and nothing selected, the result is rows 0 through 4. An empty
    // table gives an empty set.
    return table->numberOfRows() > 0 ? IndexSet::range(0, table->numberOfRows()) : IndexSet();
}

void TableHandlerModel::reloadData(bool preserveSelection)
{
    auto table = tableView();
    if (!table)
        return;
    // The selection is read before reloadData, since the reload can change it.
    const IndexSet remembered = preserveSelection ? table->selectedRowIndexes() : IndexSet();
    table->reloadData();
    if (!preserveSelection)
        return;
    // Rows that no longer exist are not selected again.
    IndexSet kept;
    // Indexes come in ascending order, so the loop stops at the first one past the new row count.
    // For example, {1, 4, 7} with 5 rows after the reload selects {1, 4}.
    for (int row = remembered.firstIndex(); row >= 0 && row < table->numberOfRows();
         row = remembered.indexGreaterThan(row))
        kept.insert(row);
    table->selectRowIndexes(kept, false);
}

void TableHandlerModel::selectAll()
{
    if (auto table = tableView())
        table->selectAll();
}

void TableHandlerModel::selectNone()
{
    if (auto table = tableView())
        table->deselectAll();
}

} // namespace VURIV
