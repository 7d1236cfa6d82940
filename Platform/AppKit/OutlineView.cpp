/*
 * Flattens a tree supplied by a data source into rows of item, parent and level, and shows them in
 * the base table through an adapter that serves as the table's data source and delegate. Rows are
 * rebuilt depth-first from the root on every reload and on each expand or collapse, descending
 * only into items in the expanded set. The adapter turns row numbers into items for the outline
 * delegate and shifts first-column cells by level. Expanding and collapsing rebuild the rows, then
 * select the previously selected items again at their new rows.
 */
#include "Platform/AppKit/OutlineView.hpp"

#include "Platform/AppKit/Coder.hpp"

#include <algorithm>

namespace platform {

// The outline's rows as a table sees them.
class OutlineView::Adapter : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Adapter(OutlineView& outline)
        : m_outline(outline)
    {
    }
    int numberOfRowsInTableView(TableView&) override { return static_cast<int>(m_outline.m_rows.size()); }
    std::shared_ptr<View> viewForTableColumn(TableView&, TableColumn* column, int row) override
    {
        auto delegate = m_outline.outlineDelegate();
        // Without an outline delegate, no view is given for the row.
        return delegate ? delegate->viewForTableColumn(m_outline, column, m_outline.itemAtRow(row)) : nullptr;
    }
    void selectionDidChange(TableView&) override
    {
        if (auto delegate = m_outline.outlineDelegate())
            delegate->selectionDidChange(m_outline);
    }
    void didAddRowView(TableView&, TableRowView& rowView, int row) override
    {
        // The first column's cell moves right by its level.
        auto cell = rowView.viewAtColumn(0);
        // Level 2 at 16 points per level moves the cell 32 points right and narrows it by 32,
        // never below zero width; root-level rows stay put.
        const double indent = m_outline.levelForRow(row) * m_outline.m_indentationPerLevel;
        if (!cell || indent <= 0)
            return;
        Rect frame = cell->frame();
        frame.origin.x += indent;
        frame.size.width = std::max(0.0, frame.size.width - indent);
        cell->setFrame(frame);
    }

private:
    OutlineView& m_outline;
};

OutlineView::OutlineView()
    : OutlineView(Rect())
{
}

OutlineView::OutlineView(const Rect& frame)
    : TableView(frame)
{
    initialize();
}

OutlineView::OutlineView(const Coder& coder)
    : TableView(coder)
{
    initialize();
}

OutlineView::~OutlineView() = default;

void OutlineView::initialize()
{
    // The adapter keeps a reference back to this outline and is owned by it through m_adapter.
    m_adapter = std::make_shared<Adapter>(*this);
}

void OutlineView::setOutlineDataSource(const std::shared_ptr<OutlineViewDataSource>& dataSource)
{
    m_outlineDataSource = dataSource;
    // The table is pointed at the adapter rather than at the caller's object, which is held only
    // weakly.
    setDataSource(m_adapter);
    reloadData();
}

void OutlineView::setOutlineDelegate(const std::shared_ptr<OutlineViewDelegate>& delegate)
{
    m_outlineDelegate = delegate;
    setDelegate(m_adapter);
    reloadData();
}

void OutlineView::reloadData()
{
    rebuildRows();
    TableView::reloadData();
}

void OutlineView::rebuildRows()
{
    m_rows.clear();
    // nullptr is the root, and its children are level 0.
    appendChildren(nullptr, 0);
}

void OutlineView::appendChildren(const OutlineItem& parent, int level)
{
    auto dataSource = outlineDataSource();
    if (!dataSource)
        return;
    const int count = dataSource->numberOfChildrenOfItem(*this, parent);
    for (int index = 0; index < count; ++index) {
        auto item = dataSource->child(*this, index, parent);
        m_rows.push_back({ item, parent, level });
        // A nullptr child is listed as a row but never descended into.
        if (item && m_expanded.contains(item))
            appendChildren(item, level + 1);
    }
}

OutlineItem OutlineView::itemAtRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    return m_rows[static_cast<std::size_t>(row)].item;
}

int OutlineView::rowForItem(const OutlineItem& item) const
{
    // A linear search comparing pointer identity, so each lookup costs one pass over the rows.
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].item == item)
            return static_cast<int>(row);
    return -1;
}

int OutlineView::levelForRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return -1;
    return m_rows[static_cast<std::size_t>(row)].level;
}

int OutlineView::levelForItem(const OutlineItem& item) const
{
    // An item that is not shown gives row -1, and so level -1.
    return levelForRow(rowForItem(item));
}

OutlineItem OutlineView::parentForItem(const OutlineItem& item) const
{
    const int row = rowForItem(item);
    return row < 0 ? nullptr : m_rows[static_cast<std::size_t>(row)].parent;
}

bool OutlineView::isExpandable(const OutlineItem& item)
{
    auto dataSource = outlineDataSource();
    return item && dataSource && dataSource->isItemExpandable(*this, item);
}

void OutlineView::rowsChanged()
{
    std::vector<OutlineItem> selected;
    // Kept as items, because row numbers shift when rows appear or vanish above them.
    selectedRowIndexes().forEach([&](int row) { selected.push_back(itemAtRow(row)); });
    const OutlineItem last = itemAtRow(selectedRow());
    rebuildRows();
    TableView::reloadData();
    IndexSet rows;
    for (auto& item : selected)
        if (int row = rowForItem(item); row >= 0)
            rows.insert(row);
    // Selection is set again only when the rebuilt rows differ; items no longer shown drop out,
    // and the last selected item is selected in a second call after the rest.
    if (rows != selectedRowIndexes() || rowForItem(last) != selectedRow()) {
        selectRowIndexes(rows, false);
        if (int row = rowForItem(last); row >= 0)
            selectRowIndexes(IndexSet::single(row), true);
    }
}

void OutlineView::expandItem(const OutlineItem& item, bool expandChildren)
{
    // Refuses nullptr and a missing data source; otherwise the data source decides.
    if (!isExpandable(item))
        return;
    // An item that is already expanded still causes a rebuild and a delegate call.
    m_expanded.insert(item);
    if (expandChildren)
        expandDescendants(item);
    rowsChanged();
    if (auto delegate = outlineDelegate())
        delegate->itemDidExpand(*this, item);
}

void OutlineView::expandDescendants(const OutlineItem& item)
{
    auto dataSource = outlineDataSource();
    // Only reached from expandItem after isExpandable found a data source.
    const int count = dataSource->numberOfChildrenOfItem(*this, item);
    for (int index = 0; index < count; ++index)
        if (auto child = dataSource->child(*this, index, item); isExpandable(child)) {
            m_expanded.insert(child);
            expandDescendants(child);
        }
}

void OutlineView::collapseDescendants(const OutlineItem& item)
{
    auto dataSource = outlineDataSource();
    if (!dataSource)
        return;
    const int count = dataSource->numberOfChildrenOfItem(*this, item);
    for (int index = 0; index < count; ++index)
        if (auto child = dataSource->child(*this, index, item); child && m_expanded.erase(child))
            collapseDescendants(child);
}

void OutlineView::collapseItem(const OutlineItem& item, bool collapseChildren)
{
    // An item that is not expanded returns without a rebuild or a delegate call.
    if (!item || !m_expanded.erase(item))
        return;
    if (collapseChildren)
        collapseDescendants(item);
    rowsChanged();
    if (auto delegate = outlineDelegate())
        delegate->itemDidCollapse(*this, item);
}

} // namespace platform
