/*
 * Lays out a view-based table. The data source gives the row count and the delegate gives the
 * cells. Only rows that meet the visible area get row views; they are made on demand and their
 * cells are pooled by identifier when they leave the area. Row positions come from a uniform
 * pitch, or from an offset table when rows are hidden or the delegate gives heights. tile sizes
 * the frame from these positions, and updateVisibleRows then rebuilds the set of rows on screen.
 * The selection is an index set plus a current row, copied into every live row view.
 */
#include "Platform/AppKit/TableView.hpp"
#include "Platform/AppKit/KeyCode.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/ClipView.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Log/OSLog.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

    const OSLog& tableLog()
    {
        // Made once, on first use, and shared by every table.
        static const OSLog log { "com.muvola.platform", "TableView" };
        return log;
    }

} // namespace

TableView::TableView()
    : TableView(Rect())
{
}

TableView::TableView(const Rect& frame)
    : View(frame)
{
    initialize();
}

TableView::TableView(const Coder& coder)
    : View(coder)
{
    // Decoded values replace the defaults, and keys missing from the coder leave them as they are;
    // a negative stored row height becomes 0.
    initialize();
    if (auto height = coder.decodeDouble("rowHeight"))
        m_rowHeight = std::max(0.0, *height);
    if (auto multiple = coder.decodeBool("allowsMultipleSelection"))
        m_allowsMultipleSelection = *multiple;
    if (auto alternating = coder.decodeBool("usesAlternatingRowBackgroundColors"))
        m_alternating = *alternating;
}

TableView::~TableView() = default;

void TableView::initialize()
{
    // The table places its row views itself, using rectOfRow, so the base view must not resize
    // them.
    setAutoresizesSubviews(false);
}

void TableView::setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource)
{
    m_dataSource = dataSource;
    // The data source gives the row count, so a new one reloads everything.
    reloadData();
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate)
{
    m_delegate = delegate;
    // The delegate gives heights, row views and cells, so changing it also reloads.
    reloadData();
}

// MARK: Columns

void TableView::addTableColumn(const std::shared_ptr<TableColumn>& column)
{
    if (!column)
        return;
    // The weak back-link lets the column call tile or reloadData on this table; it requires the
    // table to be owned by a shared_ptr.
    column->m_tableView = std::static_pointer_cast<TableView>(shared_from_this());
    m_columns.push_back(column);
    reloadData();
}

void TableView::removeTableColumn(const std::shared_ptr<TableColumn>& column)
{
    auto found = std::find(m_columns.begin(), m_columns.end(), column);
    if (found == m_columns.end())
        return;
    (*found)->m_tableView.reset();
    m_columns.erase(found);
    reloadData();
}

// The first match wins; -1 when there is none.
int TableView::columnWithIdentifier(const std::string& identifier) const
{
    for (int i = 0; i < numberOfColumns(); ++i)
        if (m_columns[static_cast<std::size_t>(i)]->identifier() == identifier)
            return i;
    return -1;
}

std::shared_ptr<TableColumn> TableView::tableColumnWithIdentifier(const std::string& identifier) const
{
    int index = columnWithIdentifier(identifier);
    return index < 0 ? nullptr : m_columns[static_cast<std::size_t>(index)];
}

Rect TableView::rectOfColumn(int column) const
{
    if (column < 0 || column >= numberOfColumns())
        return {};
    double x = 0;
    // A column's x is the sum of width plus spacing over the visible columns before it: widths 100
    // and 50 with spacing 3 put column 2 at 156.
    for (int i = 0; i < column; ++i)
        if (!m_columns[static_cast<std::size_t>(i)]->isHidden())
            x += m_columns[static_cast<std::size_t>(i)]->width() + m_intercellSpacing.width;
    auto& col = m_columns[static_cast<std::size_t>(column)];
    // A hidden column gets a zero-width rectangle, which frameOfCellAtColumn treats as no cell;
    // the height is the full bounds height.
    return Rect(x, 0, col->isHidden() ? 0 : col->width() + m_intercellSpacing.width, bounds().height());
}

std::vector<int> TableView::visibleColumns() const
{
    std::vector<int> columns;
    for (int i = 0; i < numberOfColumns(); ++i)
        if (!m_columns[static_cast<std::size_t>(i)]->isHidden())
            columns.push_back(i);
    return columns;
}

double TableView::columnsWidth() const
{
    double width = 0;
    // Each visible column adds its width plus one horizontal spacing; tile uses this total as the
    // table's minimum width.
    for (auto& column : m_columns)
        if (!column->isHidden())
            width += column->width() + m_intercellSpacing.width;
    return width;
}

// MARK: Row geometry

double TableView::heightOf(int row) const
{
    // A hidden row takes no space at all, not even the spacing.
    if (m_hiddenRows.contains(row))
        return 0;
    double height = m_rowHeight;
    // A height from the delegate replaces the standard height for that row, and negative answers
    // become 0; the spacing is added either way.
    if (auto delegate = this->delegate())
        if (auto asked = delegate->heightOfRow(*const_cast<TableView*>(this), row))
            height = std::max(0.0, *asked);
    return height + m_intercellSpacing.height;
}

void TableView::rebuildOffsets()
{
    m_offsets.clear();
    auto delegate = this->delegate();
    // The offset table is built only when heights can differ. Whether the delegate gives heights
    // is judged by asking it about row 0 alone.
    const bool varies
        = m_numberOfRows > 0 && (!m_hiddenRows.isEmpty() || (delegate && delegate->heightOfRow(*this, 0).has_value()));
    if (!varies)
        return;
    // One entry per row plus a final total: heights 20, 0 and 30 give offsets 0, 20, 20 and 50.
    m_offsets.resize(static_cast<std::size_t>(m_numberOfRows) + 1);
    double top = 0;
    for (int row = 0; row < m_numberOfRows; ++row) {
        m_offsets[static_cast<std::size_t>(row)] = top;
        top += heightOf(row);
    }
    m_offsets.back() = top;
}

double TableView::rowTop(int row) const
{
    // Clamped so that rowTop(m_numberOfRows) gives the total and no row reads past the table.
    if (!m_offsets.empty())
        return m_offsets[static_cast<std::size_t>(std::clamp(row, 0, m_numberOfRows))];
    // Uniform case: row 3 with height 17 and spacing 2 starts at 57.
    return row * (m_rowHeight + m_intercellSpacing.height);
}

double TableView::totalHeight() const
{
    // The top of the row after the last one is the content height.
    return rowTop(m_numberOfRows);
}

void TableView::setRowHeight(double height)
{
    height = std::max(0.0, height);
    if (m_rowHeight == height)
        return;
    m_rowHeight = height;
    // The offsets depend on the row height, so they are rebuilt before tile uses them.
    rebuildOffsets();
    tile();
}

void TableView::setIntercellSpacing(Size spacing)
{
    if (m_intercellSpacing == spacing)
        return;
    m_intercellSpacing = spacing;
    rebuildOffsets();
    tile();
}

Rect TableView::rectOfRow(int row) const
{
    if (row < 0 || row >= m_numberOfRows)
        return {};
    // A row is as wide as the wider of the view and the columns. Its height includes the spacing,
    // and a hidden row has height 0.
    return Rect(0, rowTop(row), std::max(bounds().width(), columnsWidth()), rowTop(row + 1) - rowTop(row));
}

int TableView::rowAtPoint(Point point) const
{
    // Points above the first row or at or below the end of the content give -1.
    if (point.y < 0 || m_numberOfRows == 0 || point.y >= totalHeight())
        return -1;
    int row;
    if (m_offsets.empty()) {
        const double pitch = m_rowHeight + m_intercellSpacing.height;
        // With a uniform pitch of 19, y = 40 gives row 2; a pitch of zero maps every point to row
        // 0.
        row = pitch > 0 ? static_cast<int>(std::floor(point.y / pitch)) : 0;
    } else {
        // The final total is left out of the search, so this finds the last offset not above y.
        // With offsets 0, 20, 20, 50 and y = 25, upper_bound returns index 3 and the row is 2,
        // which steps past the hidden row 1.
        auto it = std::upper_bound(m_offsets.begin(), m_offsets.end() - 1, point.y);
        row = static_cast<int>(it - m_offsets.begin()) - 1;
    }
    return row >= 0 && row < m_numberOfRows ? row : -1;
}

int TableView::columnAtPoint(Point point) const
{
    // Visible columns are walked left to right, and the spacing counts as part of the column on
    // its left; past the last column the result is -1.
    double x = 0;
    for (int i = 0; i < numberOfColumns(); ++i) {
        auto& column = m_columns[static_cast<std::size_t>(i)];
        if (column->isHidden())
            continue;
        const double width = column->width() + m_intercellSpacing.width;
        if (point.x >= x && point.x < x + width)
            return i;
        x += width;
    }
    return -1;
}

std::pair<int, int> TableView::rowsInRect(const Rect& rect) const
{
    if (m_numberOfRows == 0 || rect.height() <= 0)
        return { 0, 0 };
    // Gives the rows that meet the rectangle as (first, count). The bottom is tested just inside
    // maxY, so a row that starts exactly at maxY is left out.
    int first = rowAtPoint({ 0, std::max(0.0, rect.minY()) });
    if (first < 0)
        return { 0, 0 };
    // Held below the total, so a rectangle that reaches past the content still ends at the last
    // row.
    int last = rowAtPoint({ 0, std::min(totalHeight() - 1e-6, rect.maxY() - 1e-6) });
    if (last < first)
        last = first;
    // With pitch 20, a rectangle from y 10 to y 50 gives first 0 and last 2, so the result is (0,
    // 3).
    return { first, last - first + 1 };
}

Rect TableView::frameOfCellAtColumn(int column, int row) const
{
    const Rect columnRect = rectOfColumn(column);
    const Rect rowRect = rectOfRow(row);
    if (columnRect.width() <= 0 || rowRect.height() <= 0)
        return {};
    // Half the spacing is taken from each side, which centres the cell in its slot: a slot 103
    // wide with spacing 3 gives a cell 100 wide starting 1.5 in.
    return Rect(columnRect.minX() + m_intercellSpacing.width / 2, rowRect.minY() + m_intercellSpacing.height / 2,
        std::max(0.0, columnRect.width() - m_intercellSpacing.width),
        std::max(0.0, rowRect.height() - m_intercellSpacing.height));
}

void TableView::hideRowsAtIndexes(const IndexSet& rows)
{
    m_hiddenRows.insert(rows);
    // A hidden row cannot stay selected.
    IndexSet selection = m_selectedRows;
    rows.forEach([&](int row) { selection.remove(row); });
    if (selection != m_selectedRows)
        setSelection(selection, selection.isEmpty() ? -1 : selection.lastIndex());
    rebuildOffsets();
    tile();
}

void TableView::unhideRowsAtIndexes(const IndexSet& rows)
{
    // Each range is removed by its start and a length of end - first.
    for (auto& [first, end] : rows.ranges())
        m_hiddenRows.removeRange(first, end - first);
    rebuildOffsets();
    tile();
}

// MARK: Loading

void TableView::reloadData()
{
    auto dataSource = this->dataSource();
    // A negative count from the data source becomes 0, and with no data source the table is empty.
    m_numberOfRows = dataSource ? std::max(0, dataSource->numberOfRowsInTableView(*this)) : 0;
    // Iterates over a copy, so delegate callbacks from recycle cannot upset the loop.
    for (auto& [row, rowView] : std::map(m_rowViews))
        recycle(rowView, row);
    m_rowViews.clear();
    m_visibleCount = 0;
    // Hidden indexes at or past the new row count are dropped.
    m_hiddenRows.removeRange(m_numberOfRows, 1 << 30);
    // Trimming the selection here sends no selection-change notification.
    if (m_selectedRows.lastIndex() >= m_numberOfRows) {
        IndexSet kept = m_selectedRows;
        kept.removeRange(m_numberOfRows, 1 << 30);
        m_selectedRows = kept;
        if (m_selectedRow >= m_numberOfRows)
            m_selectedRow = kept.lastIndex();
    }
    // Offsets come first, then the frame, then the row views; each step uses the one before it.
    rebuildOffsets();
    tile();
    updateVisibleRows();
}

void TableView::noteNumberOfRowsChanged()
{
    reloadData();
}

void TableView::noteHeightOfRowsWithIndexesChanged(const IndexSet&)
{
    rebuildOffsets();
    tile();
    updateVisibleRows();
}

void TableView::tile()
{
    // A call made while tiling is already running returns at once.
    if (m_tiling)
        return;
    m_tiling = true;
    auto clip = std::dynamic_pointer_cast<ClipView>(superview());
    // Without an enclosing clip view the shown size is zero, so the table sizes itself to its
    // content.
    const Size shown = clip ? clip->bounds().size : Size();
    // The last column takes up the room the others leave.
    auto columns = visibleColumns();
    if (clip && !columns.empty() && m_autoresizingStyle != TableViewColumnAutoresizingStyle::none) {
        auto& last = m_columns[static_cast<std::size_t>(columns.back())];
        const double spare = shown.width - columnsWidth();
        // The last visible column only ever grows, up to its maximum, and never shrinks back when
        // room is lost. m_width is written directly, so setWidth does not start a nested tile.
        if (spare > 0)
            last->m_width = std::min(last->maxWidth(), last->m_width + spare);
    }
    // The width is at least the clip view's width, and the height is the content height alone: 10
    // rows of pitch 20 in a 300x150 clip view give a height of 200.
    const Size size { std::max(shown.width, columnsWidth()), std::max(totalHeight(), 0.0) };
    // Cleared before setFrameSize so that the row update it triggers is not stopped by the guard
    // in updateVisibleRows.
    m_tiling = false;
    // On either branch the visible rows are updated once.
    if (size != frame().size)
        setFrameSize(size);
    else
        updateVisibleRows();
}

void TableView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    // A new size can change the visible range, so the rows follow.
    updateVisibleRows();
}

void TableView::viewDidMoveToSuperview()
{
    View::viewDidMoveToSuperview();
    // Joining a clip view changes the shown size, so the layout is redone.
    tile();
}

void TableView::prepareContentInRect(const Rect&)
{
    updateVisibleRows();
}

Rect TableView::visibleArea() const
{
    if (auto clip = std::dynamic_pointer_cast<ClipView>(superview()))
        return clip->documentVisibleRect();
    return bounds();
}

// MARK: Views

std::shared_ptr<View> TableView::makeViewWithIdentifier(
    const std::string& identifier, const std::shared_ptr<Responder>& owner)
{
    // A pooled view is reused before any factory is called; it comes back exactly as recycle left
    // it, with nothing reset here.
    if (auto pool = m_reusable.find(identifier); pool != m_reusable.end() && !pool->second.empty()) {
        auto view = pool->second.back();
        pool->second.pop_back();
        return view;
    }
    auto factory = m_factories.find(identifier);
    // With no pooled view and no registered factory, the result is nullptr.
    if (factory == m_factories.end())
        return nullptr;
    (void)owner;
    auto view = factory->second();
    // The identifier is stamped on the view so that recycle can put it back in the right pool.
    if (view)
        view->setIdentifier(identifier);
    return view;
}

void TableView::registerViewFactory(const std::string& identifier, ViewFactory factory)
{
    // A later registration for the same identifier replaces the earlier factory; views already in
    // the pool stay there.
    m_factories[identifier] = std::move(factory);
}

void TableView::registerInterfaceFile(const std::string& identifier, const std::string& path)
{
    // The file is loaded again for every view made, and the first View among the objects it
    // creates is returned. Load errors are logged and give nullptr instead of propagating.
    registerViewFactory(identifier, [path, identifier]() -> std::shared_ptr<View> {
        try {
            for (auto& object : InterfaceFile::load(path).instantiate(nullptr))
                if (auto view = std::dynamic_pointer_cast<View>(object))
                    return view;
            osLog(tableLog(), LogType::error, "No view in the interface file for " + identifier);
        } catch (const std::exception& error) {
            osLog(tableLog(), LogType::error, "Cannot make the cell " + identifier + ": " + error.what());
        }
        return nullptr;
    });
}

std::shared_ptr<TableRowView> TableView::makeRowView(int row)
{
    auto delegate = this->delegate();
    // The delegate may supply its own row view; otherwise a plain TableRowView is used.
    std::shared_ptr<TableRowView> rowView = delegate ? delegate->rowViewForRow(*this, row) : nullptr;
    if (!rowView)
        rowView = std::make_shared<TableRowView>();
    rowView->setFrame(rectOfRow(row));
    rowView->setSelectionHighlightStyle(m_highlightStyle);
    // One slot per column, hidden ones included, so each slot index matches its column index.
    rowView->m_columnViews.assign(m_columns.size(), nullptr);
    const Point rowOrigin = rectOfRow(row).origin;
    for (int column : visibleColumns()) {
        auto cell = delegate
            ? delegate->viewForTableColumn(*this, m_columns[static_cast<std::size_t>(column)].get(), row)
            : nullptr;
        // A column for which the delegate gives no cell keeps a null slot.
        if (!cell)
            continue;
        const Rect cellFrame = frameOfCellAtColumn(column, row);
        // Cell frames are worked out in table coordinates and then shifted into the row view's
        // coordinates, since each cell is a subview of the row view.
        cell->setFrame(cellFrame.offsetBy(-rowOrigin.x, -rowOrigin.y));
        rowView->addSubview(cell);
        rowView->m_columnViews[static_cast<std::size_t>(column)] = cell;
    }
    // Set after the cells are added, so the style updates from the setters reach them.
    refreshSelectionState(*rowView, row);
    addSubview(rowView);
    // The delegate hears about the row only after it is in the table.
    if (delegate)
        delegate->didAddRowView(*this, *rowView, row);
    return rowView;
}

void TableView::recycle(const std::shared_ptr<TableRowView>& rowView, int row)
{
    rowView->removeFromSuperview();
    for (auto& cell : rowView->m_columnViews) {
        if (!cell)
            continue;
        cell->removeFromSuperview();
        // Only cells with an identifier are pooled, and each pool holds at most reusePoolLimit
        // cells; any more are dropped.
        if (!cell->identifier().empty()) {
            auto& pool = m_reusable[cell->identifier()];
            if (pool.size() < reusePoolLimit)
                pool.push_back(cell);
        }
    }
    // The row view itself is not pooled.
    rowView->m_columnViews.clear();
    if (auto delegate = this->delegate())
        delegate->didRemoveRowView(*this, *rowView, row);
}

void TableView::updateVisibleRows()
{
    // Skipped while an update is already running and while tile runs; tile ends with its own
    // update.
    if (m_updatingRows || m_tiling)
        return;
    m_updatingRows = true;
    auto [first, count] = rowsInRect(visibleArea());
    for (auto it = m_rowViews.begin(); it != m_rowViews.end();) {
        // Rows that have left the range, or have been hidden since, are recycled. Each is erased
        // before recycling, so the delegate callback no longer finds it in the map.
        if (it->first < first || it->first >= first + count || m_hiddenRows.contains(it->first)) {
            auto rowView = it->second;
            int row = it->first;
            it = m_rowViews.erase(it);
            recycle(rowView, row);
        } else {
            ++it;
        }
    }
    for (int row = first; row < first + count; ++row) {
        if (m_hiddenRows.contains(row))
            continue;
        auto found = m_rowViews.find(row);
        if (found == m_rowViews.end()) {
            m_rowViews[row] = makeRowView(row);
            continue;
        }
        // Kept rows move to their current rectangle, which shifts when heights above them change.
        found->second->setFrame(rectOfRow(row));
    }
    m_firstVisible = first;
    m_visibleCount = count;
    m_updatingRows = false;
}

std::shared_ptr<View> TableView::viewAtColumn(int column, int row, bool makeIfNecessary)
{
    // May create a row view outside the visible range; it stays until the next updateVisibleRows
    // recycles it.
    auto rowView = rowViewAtRow(row, makeIfNecessary);
    return rowView ? rowView->viewAtColumn(column) : nullptr;
}

std::shared_ptr<TableRowView> TableView::rowViewAtRow(int row, bool makeIfNecessary)
{
    if (auto found = m_rowViews.find(row); found != m_rowViews.end())
        return found->second;
    if (!makeIfNecessary || row < 0 || row >= m_numberOfRows || m_hiddenRows.contains(row))
        return nullptr;
    auto rowView = makeRowView(row);
    m_rowViews[row] = rowView;
    return rowView;
}

int TableView::rowForView(const View& view) const
{
    // Matches the row view itself or anything inside it; -1 for views that are in no live row.
    for (auto& [row, rowView] : m_rowViews)
        if (&view == rowView.get() || view.isDescendantOf(rowView.get()))
            return row;
    return -1;
}

int TableView::columnForView(const View& view) const
{
    // Only cells placed in slots count, so passing a row view itself gives -1.
    for (auto& [row, rowView] : m_rowViews)
        for (std::size_t column = 0; column < rowView->m_columnViews.size(); ++column)
            if (auto& cell = rowView->m_columnViews[column];
                cell && (&view == cell.get() || view.isDescendantOf(cell.get())))
                return static_cast<int>(column);
    return -1;
}

void TableView::enumerateAvailableRowViews(const std::function<void(TableRowView&, int)>& body) const
{
    // Iterates over a copy, so the body may change the table's row views.
    for (auto& [row, rowView] : std::map(m_rowViews))
        body(*rowView, row);
}

// MARK: Selection

void TableView::refreshSelectionState(TableRowView& rowView, int row) const
{
    // Row 0 asks about row -1, which no selection ever contains.
    rowView.setSelected(m_selectedRows.contains(row));
    rowView.setEmphasized(m_emphasized);
    rowView.setPreviousRowSelected(m_selectedRows.contains(row - 1));
    rowView.setNextRowSelected(m_selectedRows.contains(row + 1));
}

void TableView::setSelection(IndexSet rows, int selectedRow)
{
    if (rows == m_selectedRows && selectedRow == m_selectedRow)
        return;
    // Only a change in the set of rows notifies; moving the current row inside the same set
    // updates the row views silently.
    const bool changed = rows != m_selectedRows;
    // A selection made otherwise (a click, a key a subclass takes) starts the next search afresh.
    if (changed && !m_typeSelecting)
        resetTypeSelect();
    m_selectedRows = std::move(rows);
    m_selectedRow = selectedRow;
    // Every live row is refreshed, since a row's neighbour flags can change even when its own
    // state does not.
    for (auto& [row, rowView] : m_rowViews)
        refreshSelectionState(*rowView, row);
    if (changed)
        selectionDidChange();
}

void TableView::selectionDidChange()
{
    // The notification carries the table as a shared_ptr, so the table must be owned by one.
    auto self = std::static_pointer_cast<TableView>(shared_from_this());
    NotificationCenter::defaultCenter()->post(TableViewSelectionDidChangeNotification, self);
    if (auto delegate = this->delegate())
        delegate->selectionDidChange(*this);
}

void TableView::selectRowIndexes(const IndexSet& rows, bool byExtendingSelection)
{
    IndexSet wanted = rows;
    // Indexes past the row count are dropped first.
    wanted.removeRange(m_numberOfRows, 1 << 30);
    IndexSet result = byExtendingSelection ? m_selectedRows : IndexSet();
    if (!m_allowsMultipleSelection) {
        // One row at most: the last one asked for.
        result = wanted.isEmpty() ? result : IndexSet::single(wanted.lastIndex());
    } else {
        result.insert(wanted);
    }
    // The current row is the last one asked for. If nothing valid was asked for, it is the old
    // current row when extending and -1 otherwise; if that row is not in the result, the highest
    // selected row is used. Extending {1,2} with {5} gives {1,2,5} with current row 5.
    int selected = wanted.isEmpty() ? (byExtendingSelection ? m_selectedRow : -1) : wanted.lastIndex();
    if (!result.contains(selected))
        selected = result.lastIndex();
    setSelection(std::move(result), selected);
}

void TableView::deselectRow(int row)
{
    if (!m_selectedRows.contains(row))
        return;
    // The last selected row stays when an empty selection is not allowed.
    if (!m_allowsEmptySelection && m_selectedRows.count() == 1)
        return;
    IndexSet result = m_selectedRows;
    result.remove(row);
    // Removing the current row moves it to the highest remaining row: removing 4 from {2,4} leaves
    // current row 2.
    setSelection(result, row == m_selectedRow ? result.lastIndex() : m_selectedRow);
}

void TableView::selectAll()
{
    if (!m_allowsMultipleSelection || m_numberOfRows == 0)
        return;
    IndexSet all = IndexSet::range(0, m_numberOfRows);
    // Hidden rows are left out.
    for (auto& [first, end] : m_hiddenRows.ranges())
        all.removeRange(first, end - first);
    setSelection(all, all.lastIndex());
}

void TableView::deselectAll()
{
    if (!m_allowsEmptySelection)
        return;
    setSelection({}, -1);
}

void TableView::setSelectionHighlightStyle(TableViewSelectionHighlightStyle style)
{
    m_highlightStyle = style;
    // New row views get the style in makeRowView.
    for (auto& [row, rowView] : m_rowViews)
        rowView->setSelectionHighlightStyle(style);
}

void TableView::scrollRowToVisible(int row)
{
    if (row < 0 || row >= m_numberOfRows)
        return;
    // Scrolls only inside a clip view.
    if (auto clip = std::dynamic_pointer_cast<ClipView>(superview()))
        clip->scrollRectToVisible(rectOfRow(row));
}

bool TableView::moveSelection(int step, bool extend)
{
    if (m_numberOfRows == 0)
        return false;
    // With no current row, moving down starts before row 0 and moving up starts after the last
    // row, so the first step lands on the first or last row.
    int row = m_selectedRow >= 0 ? m_selectedRow : (step > 0 ? -1 : m_numberOfRows);
    do
        row += step;
    while (row >= 0 && row < m_numberOfRows && m_hiddenRows.contains(row));
    // Hidden rows are stepped over; running off either end returns false and leaves the selection
    // unchanged.
    if (row < 0 || row >= m_numberOfRows)
        return false;
    // When the delegate refuses the next row, the move stops instead of trying further rows.
    if (auto delegate = this->delegate(); delegate && !delegate->shouldSelectRow(*this, row))
        return false;
    selectRowFromKeys(row, extend);
    return true;
}

void TableView::selectRowFromKeys(int row, bool extend)
{
    // Shift extends only in multiple-selection tables and keeps the anchor; any other move resets
    // the anchor to the new row.
    if (extend && m_allowsMultipleSelection) {
        selectRowIndexes(IndexSet::single(row), true);
    } else {
        selectRowIndexes(IndexSet::single(row), false);
        m_anchorRow = row;
    }
    scrollRowToVisible(row);
}

bool TableView::moveSelectionToward(int target, int direction, bool extend)
{
    if (m_numberOfRows == 0)
        return false;
    auto delegate = this->delegate();
    // The first row from the target on, in the key's direction, that is shown and may be selected.
    int row = std::clamp(target, 0, m_numberOfRows - 1);
    for (; row >= 0 && row < m_numberOfRows; row += direction)
        if (!m_hiddenRows.contains(row) && (!delegate || delegate->shouldSelectRow(*this, row)))
            break;
    // Returns false, without scrolling, when the row found is already the current row.
    if (row < 0 || row >= m_numberOfRows || row == m_selectedRow)
        return false;
    selectRowFromKeys(row, extend);
    return true;
}

int TableView::rowAPageAway(int direction) const
{
    // Starts from the current row, or from the first or last row when there is none.
    const int from = m_selectedRow >= 0 ? m_selectedRow : (direction > 0 ? 0 : m_numberOfRows - 1);
    const double height = std::max(1.0, visibleArea().height());
    // Looks one visible height away: from a row at y 400 in a view 300 high, page down tests y 700
    // and page up tests y 100.
    const double y = rowTop(from) + direction * height;
    // Above the top goes to row 0; past the content goes to the last row.
    if (y < 0)
        return 0;
    const int row = rowAtPoint({ 0, y });
    return row >= 0 ? row : m_numberOfRows - 1;
}

// MARK: Events

void TableView::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // The layer's opacity, not the alpha value, so the owner's alpha value stays its own.
    if (auto layer = this->layer())
        layer->setOpacity(float(alphaValue() * (enabled ? 1.0 : 0.5)));
    // A disabled table gives up keyboard focus.
    if (auto window = this->window(); !enabled && window && window->firstResponder().get() == this)
        window->makeFirstResponder(nullptr);
    setNeedsDisplay(true);
}

std::shared_ptr<View> TableView::hitTest(Point point)
{
    // While disabled, neither the table nor its cells take clicks.
    return m_enabled ? View::hitTest(point) : nullptr;
}

void TableView::mouseDown(const Event& event)
{
    if (!m_enabled)
        return;
    // Clicking makes the table first responder, which also emphasizes its rows.
    if (auto window = this->window())
        window->makeFirstResponder(shared_from_this());
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    // The clicked row and column are kept for whoever receives the action; each is -1 when the
    // click misses every row or column.
    m_clickedRow = rowAtPoint(point);
    m_clickedColumn = columnAtPoint(point);
    const auto flags = event.modifierFlags();
    const int row = m_clickedRow;
    auto delegate = this->delegate();
    if (row < 0) {
        // A click below the rows clears the selection, unless an empty selection is not allowed.
        deselectAll();
    } else if (delegate && !delegate->shouldSelectRow(*this, row)) {
        // the delegate keeps the selection as it is
    } else if (flags.contains(ModifierFlags::command) && m_allowsMultipleSelection) {
        // Command toggles the clicked row and moves the anchor to it.
        if (isRowSelected(row))
            deselectRow(row);
        else
            selectRowIndexes(IndexSet::single(row), true);
        m_anchorRow = row;
    } else if (flags.contains(ModifierFlags::shift) && m_allowsMultipleSelection && m_anchorRow >= 0) {
        // Shift adds every row from the anchor to the clicked row, both included, to the current
        // selection: anchor 2 and a click on 5 add 2 through 5, skipping hidden rows. The anchor
        // does not move.
        IndexSet range = IndexSet::range(std::min(m_anchorRow, row), std::abs(row - m_anchorRow) + 1);
        for (auto& [first, end] : m_hiddenRows.ranges())
            range.removeRange(first, end - first);
        IndexSet result = m_selectedRows;
        result.insert(range);
        setSelection(result, row);
    } else {
        // Plain clicks, and modifier clicks the branches above do not take, select just this row
        // and move the anchor to it.
        selectRowIndexes(IndexSet::single(row), false);
        m_anchorRow = row;
    }
    // A double click sends the double action when one is set, otherwise the single action. The
    // action is sent even when the delegate refused the row or the click missed every row.
    const std::string& action = event.clickCount() >= 2 && !m_doubleAction.empty() ? m_doubleAction : m_action;
    if (!action.empty())
        sendAction(action, target(), std::dynamic_pointer_cast<ActionSender>(shared_from_this()));
}

bool TableView::validateProposedFirstResponder(const Responder& responder, const Event* event) const
{
    // A text field in an unselected row cannot take focus from an event, so the first click
    // selects the row instead of starting an edit; focus set with no event is not limited.
    if (auto* field = dynamic_cast<const TextField*>(&responder); field && event) {
        const int row = rowForView(*field);
        if (row >= 0 && !isRowSelected(row))
            return false;
    }
    return View::validateProposedFirstResponder(responder, event);
}

void TableView::rightMouseDown(const Event& event)
{
    if (!m_enabled)
        return;
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    // A right click records the clicked row and column but never changes the selection.
    m_clickedRow = rowAtPoint(point);
    m_clickedColumn = columnAtPoint(point);
    // A right click shows the view's context menu, when it has one.
    if (menu()) {
        Menu::popUpContextMenu(menu(), event, this);
        return;
    }
    View::rightMouseDown(event);
}

void TableView::keyDown(const Event& event)
{
    if (!m_enabled) {
        View::keyDown(event);
        return;
    }
    // Type-select gets the key first; any other key ends the current search.
    if (typeSelect(event))
        return;
    resetTypeSelect();
    const bool extend = event.modifierFlags().contains(ModifierFlags::shift);
    const auto& characters = event.charactersIgnoringModifiers();
    // Either the key code or the reported characters match the key.
    if (event.keyCode() == keyCode::downArrow || characters == "\xEF\x9C\x81") {
        moveSelection(1, extend);
        return;
    }
    if (event.keyCode() == keyCode::upArrow || characters == "\xEF\x9C\x80") {
        moveSelection(-1, extend);
        return;
    }
    // The ends and a page at a time, as lists on this desktop take them.
    switch (event.isShortcutChord() ? 0 : event.keyCode()) {
    case keyCode::home:
        // Home finds the first shown, selectable row from the top, and End the last one from the
        // bottom.
        moveSelectionToward(0, 1, extend);
        return;
    case keyCode::end:
        moveSelectionToward(m_numberOfRows - 1, -1, extend);
        return;
    case keyCode::pageUp:
        // Page keys aim one visible height away, then keep walking the same way to a selectable
        // row.
        moveSelectionToward(rowAPageAway(-1), -1, extend);
        return;
    case keyCode::pageDown:
        moveSelectionToward(rowAPageAway(1), 1, extend);
        return;
    default:
        break;
    }
    View::keyDown(event);
}

bool TableView::becomeFirstResponder()
{
    // Always accepts focus and emphasizes the live rows; rows made later read m_emphasized.
    m_emphasized = true;
    for (auto& [row, rowView] : m_rowViews)
        rowView->setEmphasized(true);
    return true;
}

bool TableView::resignFirstResponder()
{
    // Losing focus ends type-select and switches the selection to its unemphasized look.
    resetTypeSelect();
    m_emphasized = false;
    for (auto& [row, rowView] : m_rowViews)
        rowView->setEmphasized(false);
    return true;
}

// MARK: Look

void TableView::setBackgroundColor(Color color)
{
    if (m_backgroundColor == color)
        return;
    m_backgroundColor = color;
    setNeedsDisplay(true);
}

void TableView::setGridColor(Color color)
{
    if (m_gridColor == color)
        return;
    m_gridColor = color;
    setNeedsDisplay(true);
}

void TableView::setGridStyleMask(unsigned mask)
{
    if (m_gridStyleMask == mask)
        return;
    m_gridStyleMask = mask;
    setNeedsDisplay(true);
}

void TableView::setUsesAlternatingRowBackgroundColors(bool on)
{
    if (m_alternating == on)
        return;
    m_alternating = on;
    setNeedsDisplay(true);
}

void TableView::draw(const Rect& dirtyRect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    // Only the shown part is drawn, however many rows the table has.
    auto area = visibleArea().intersection(dirtyRect);
    if (!area)
        return;
    context->setFillColor(m_backgroundColor);
    context->fillRect(*area);
    if (m_alternating) {
        // Rows below the content use the standard pitch; existing rows use their real rectangles.
        const double pitch = m_rowHeight + m_intercellSpacing.height;
        context->setFillColor(Color::calibratedWhite(0.5, 0.08));
        auto [first, count] = rowsInRect(*area);
        int stripe = 0;
        for (int row = first; row < first + count; ++row) {
            if (m_hiddenRows.contains(row))
                continue;
            // Odd rows are striped by index, so hiding a row does not shift the pattern.
            if (row % 2 == 1)
                context->fillRect(rectOfRow(row));
            stripe = row + 1;
        }
        // Stripes go on below the last row, at the standard pitch.
        if (pitch > 0)
            for (double y = std::max(totalHeight(), area->minY() - std::fmod(area->minY(), pitch)); y < area->maxY();
                 y += pitch, ++stripe)
                if (y >= totalHeight() && static_cast<int>(std::floor(y / pitch)) % 2 == 1)
                    context->fillRect(Rect(area->minX(), y, area->width(), pitch));
    }
    if (m_gridStyleMask & TableViewGridLineStyle::solidVertical) {
        context->setFillColor(m_gridColor);
        for (int column : visibleColumns()) {
            const Rect rect = rectOfColumn(column);
            // Vertical lines sit on the last point of each visible column's slot, spacing
            // included, and are drawn only inside the area.
            context->fillRect(Rect(rect.maxX() - 1, area->minY(), 1, area->height()));
        }
    }
    if (m_gridStyleMask & (TableViewGridLineStyle::solidHorizontal | TableViewGridLineStyle::dashedHorizontal)) {
        context->setFillColor(m_gridColor);
        auto [first, count] = rowsInRect(*area);
        // Both horizontal styles draw the same one-point line along the bottom edge of each shown
        // row.
        for (int row = first; row < first + count; ++row)
            if (!m_hiddenRows.contains(row))
                context->fillRect(Rect(area->minX(), rectOfRow(row).maxY() - 1, area->width(), 1));
    }
}

} // namespace platform
