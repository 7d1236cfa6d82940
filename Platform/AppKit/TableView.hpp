#pragma once

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/TableColumn.hpp"
#include "Platform/AppKit/TableRowView.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Foundation/IndexSet.hpp"
#include "Platform/Graphics/Color.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Menu;
class TableView;

// Where a table's rows come from. Held weakly.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRowsInTableView(TableView&) { return 0; }
};

// What a table asks of the program about its views and selection. Held weakly.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // The cell view of a row in a column; nullptr leaves the cell empty.
    virtual std::shared_ptr<View> viewForTableColumn(TableView&, TableColumn*, int /*row*/) { return nullptr; }
    // The row's view; nullptr makes a plain row view.
    virtual std::shared_ptr<TableRowView> rowViewForRow(TableView&, int /*row*/) { return nullptr; }
    // The row's height; nothing uses the table's row height.
    virtual std::optional<double> heightOfRow(TableView&, int /*row*/) { return std::nullopt; }
    virtual bool shouldSelectRow(TableView&, int /*row*/) { return true; }
    // The text that typed letters find the row by (type-select); nothing reads it from the row's cell
    // view (its text field) in the column.
    virtual std::optional<std::string> typeSelectStringForTableColumn(TableView&, TableColumn*, int /*row*/)
    {
        return std::nullopt;
    }
    virtual void selectionDidChange(TableView&) { }
    // A row view was added for a row, or taken away.
    virtual void didAddRowView(TableView&, TableRowView&, int /*row*/) { }
    virtual void didRemoveRowView(TableView&, TableRowView&, int /*row*/) { }
};

// Grid lines a table draws, with the platform's bit values.
struct TableViewGridLineStyle {
    static constexpr unsigned none = 0;
    static constexpr unsigned solidVertical = 1 << 0;
    static constexpr unsigned solidHorizontal = 1 << 1;
    static constexpr unsigned dashedHorizontal = 1 << 3;
};

// How columns follow the table's width, with the platform's raw values.
enum class TableViewColumnAutoresizingStyle {
    none = 0,
    uniform = 1,
    sequential = 2,
    reverseSequential = 3,
    lastColumnOnly = 4,
    firstColumnOnly = 5,
};

enum class TableViewRowSizeStyle { default_ = -1, custom = 0, small = 1, medium = 2, large = 3 };
enum class TableViewStyle { automatic = 0, fullWidth = 1, inset = 2, sourceList = 3, plain = 4 };

// The notification a table posts when its selection changed (object: the table).
inline constexpr const char* TableViewSelectionDidChangeNotification = "NSTableViewSelectionDidChangeNotification";

// A view-based table: rows of cell views, one per column, made on demand for the rows that can be
// seen only, so that its cost follows the visible rows rather than the row count. Rows are kept in
// a flipped coordinate system, row 0 at the top. It is normally the document view of a scroll view.
class TableView : public View, public ActionSender {
public:
    using ViewFactory = std::function<std::shared_ptr<View>()>;

    TableView();
    explicit TableView(const Rect& frame);
    explicit TableView(const Coder& coder);
    ~TableView() override;

    std::string className() const override { return "TableView"; }
    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return m_enabled; }

    // A disabled table takes no clicks and no keys, gives up being first responder and draws its
    // rows at half its alpha value (its layer's opacity; an alpha value set while it is disabled
    // shows undimmed); its cell views keep their own state.
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);

    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    // Columns.
    const std::vector<std::shared_ptr<TableColumn>>& tableColumns() const { return m_columns; }
    int numberOfColumns() const { return static_cast<int>(m_columns.size()); }
    void addTableColumn(const std::shared_ptr<TableColumn>& column);
    void removeTableColumn(const std::shared_ptr<TableColumn>& column);
    // -1 when absent.
    int columnWithIdentifier(const std::string& identifier) const;
    std::shared_ptr<TableColumn> tableColumnWithIdentifier(const std::string& identifier) const;
    Rect rectOfColumn(int column) const;

    // Rows.
    int numberOfRows() const { return m_numberOfRows; }
    // Asks the data source again for everything and rebuilds the visible rows.
    virtual void reloadData();
    void noteNumberOfRowsChanged();
    void noteHeightOfRowsWithIndexesChanged(const IndexSet& rows);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    Size intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(Size spacing);
    // A row's rectangle in the table's coordinates (zero height while hidden); empty out of range.
    Rect rectOfRow(int row) const;
    // The row at a point of the table's coordinates; -1 where there is none.
    int rowAtPoint(Point point) const;
    int columnAtPoint(Point point) const;
    // The rows (first, count) that a rectangle meets.
    std::pair<int, int> rowsInRect(const Rect& rect) const;
    Rect frameOfCellAtColumn(int column, int row) const;

    // Hidden rows keep their index but take no room and get no views.
    const IndexSet& hiddenRowIndexes() const { return m_hiddenRows; }
    void hideRowsAtIndexes(const IndexSet& rows);
    void unhideRowsAtIndexes(const IndexSet& rows);

    // Views. Cell views are made by the delegate, which asks makeView: from the views of rows that
    // went out of sight, else from a factory registered for the identifier.
    std::shared_ptr<View> makeViewWithIdentifier(
        const std::string& identifier, const std::shared_ptr<Responder>& owner);
    void registerViewFactory(const std::string& identifier, ViewFactory factory);
    // Registers an interface file whose first top-level view is the cell for `identifier`.
    void registerInterfaceFile(const std::string& identifier, const std::string& path);
    std::shared_ptr<View> viewAtColumn(int column, int row, bool makeIfNecessary);
    std::shared_ptr<TableRowView> rowViewAtRow(int row, bool makeIfNecessary);
    // The row of a view inside a row view; -1 when it is in none.
    int rowForView(const View& view) const;
    int columnForView(const View& view) const;
    // The rows that have views now.
    std::pair<int, int> visibleRowRange() const { return { m_firstVisible, m_visibleCount }; }
    void enumerateAvailableRowViews(const std::function<void(TableRowView&, int)>& body) const;

    // Selection.
    const IndexSet& selectedRowIndexes() const { return m_selectedRows; }
    // The row selected last (or last added to the selection); -1 for none.
    int selectedRow() const { return m_selectedRow; }
    int numberOfSelectedRows() const { return m_selectedRows.count(); }
    bool isRowSelected(int row) const { return m_selectedRows.contains(row); }
    virtual void selectRowIndexes(const IndexSet& rows, bool byExtendingSelection);
    void deselectRow(int row);
    virtual void selectAll();
    virtual void deselectAll();
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }
    bool allowsColumnSelection() const { return m_allowsColumnSelection; }
    void setAllowsColumnSelection(bool allows) { m_allowsColumnSelection = allows; }
    TableViewSelectionHighlightStyle selectionHighlightStyle() const { return m_highlightStyle; }
    void setSelectionHighlightStyle(TableViewSelectionHighlightStyle style);

    // Scrolls the enclosing scroll view just enough to show the row.
    void scrollRowToVisible(int row);

    // The row and column of the last click (-1 outside the rows).
    int clickedRow() const { return m_clickedRow; }
    int clickedColumn() const { return m_clickedColumn; }
    // Sent on a click and on a double click.
    const std::string& action() const { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }
    const std::string& doubleAction() const { return m_doubleAction; }
    void setDoubleAction(std::string action) { m_doubleAction = std::move(action); }
    std::shared_ptr<Responder> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<Responder>& target) { m_target = target; }

    // Look and settings kept for callers.
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color color);
    Color gridColor() const { return m_gridColor; }
    void setGridColor(Color color);
    unsigned gridStyleMask() const { return m_gridStyleMask; }
    void setGridStyleMask(unsigned mask);
    bool usesAlternatingRowBackgroundColors() const { return m_alternating; }
    void setUsesAlternatingRowBackgroundColors(bool on);
    bool allowsColumnReordering() const { return m_allowsColumnReordering; }
    void setAllowsColumnReordering(bool on) { m_allowsColumnReordering = on; }
    bool allowsColumnResizing() const { return m_allowsColumnResizing; }
    void setAllowsColumnResizing(bool on) { m_allowsColumnResizing = on; }
    // Type-select: letters typed while the table has the keyboard select the next row whose text (in
    // the first column) starts with them, case aside, from the selected row on and round from the
    // end; letters typed within typeSelectPause of each other add to what is looked for, and the same
    // letter again goes on to the next row that starts with it. Any other key, or a selection made
    // otherwise, starts afresh.
    bool allowsTypeSelect() const { return m_allowsTypeSelect; }
    void setAllowsTypeSelect(bool on);
    // The pause between typed letters, by the events' times, after which a letter starts a new search:
    // about a second, as the desktop's lists wait.
    static constexpr double typeSelectPause = 1.0;
    TableViewColumnAutoresizingStyle columnAutoresizingStyle() const { return m_autoresizingStyle; }
    void setColumnAutoresizingStyle(TableViewColumnAutoresizingStyle style) { m_autoresizingStyle = style; }
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size) { m_controlSize = size; }
    bool floatsGroupRows() const { return m_floatsGroupRows; }
    void setFloatsGroupRows(bool on) { m_floatsGroupRows = on; }
    TableViewRowSizeStyle rowSizeStyle() const { return m_rowSizeStyle; }
    void setRowSizeStyle(TableViewRowSizeStyle style) { m_rowSizeStyle = style; }
    TableViewStyle style() const { return m_style; }
    void setStyle(TableViewStyle style) { m_style = style; }

    // Sizes the table to its rows and columns (at least the clip view's size) and updates the
    // visible rows.
    void tile();

    // Events.
    // Nothing while disabled, so a click lands on what lies under the table.
    std::shared_ptr<View> hitTest(Point point) override;
    void mouseDown(const Event& event) override;
    void rightMouseDown(const Event& event) override;
    // A text field of a row (a selectable label too) takes a click only once its row is selected;
    // before that the click selects the row. Other controls of a row take their clicks.
    bool validateProposedFirstResponder(const Responder& responder, const Event* event) const override;
    void keyDown(const Event& event) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void draw(const Rect& dirtyRect) override;
    void setFrameSize(const Size& size) override;
    void prepareContentInRect(const Rect& rect) override;
    void viewDidMoveToSuperview() override;

protected:
    // Sends the selection-change notification and tells the delegate.
    virtual void selectionDidChange();
    // Moves the selection by one visible row (keyboard); answers whether it moved.
    bool moveSelection(int step, bool extend);
    // Moves the selection to the row nearest `target` that is shown and may be selected, looking on
    // in `direction` (1 down, -1 up) from it (Home, End, the page keys); answers whether it moved.
    bool moveSelectionToward(int target, int direction, bool extend);
    // Selects `row` as a key does: added to the selection with Shift where several rows may be
    // selected, else alone and the anchor of later extensions; then scrolled into view.
    void selectRowFromKeys(int row, bool extend);
    // The row a visible area's height from the selected one (or from the end the key moves away from).
    int rowAPageAway(int direction) const;
    // Rebuilds the visible row views for the rows the clip view shows.
    void updateVisibleRows();
    // A key for type-select: answers whether it was one (a letter, a digit, a mark; a blank within a
    // search), whether or not a row matched. Any other key ends the search (resetTypeSelect).
    bool typeSelect(const Event& event);
    void resetTypeSelect() { m_typeSelectPrefix.clear(); }
    // The text a row is found by: the delegate's, else its cell view's in the first column.
    std::string typeSelectString(int row);

private:
    // Views of rows that went out of sight wait for rows that come into sight; more than this many
    // of one kind are let go.
    static constexpr std::size_t reusePoolLimit = 256;

    void initialize();
    double heightOf(int row) const;
    void rebuildOffsets();
    double rowTop(int row) const;
    double totalHeight() const;
    double columnsWidth() const;
    std::vector<int> visibleColumns() const;
    std::shared_ptr<TableRowView> makeRowView(int row);
    void recycle(const std::shared_ptr<TableRowView>& rowView, int row);
    void refreshSelectionState(TableRowView& rowView, int row) const;
    void setSelection(IndexSet rows, int selectedRow);
    Rect visibleArea() const;

    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    std::vector<std::shared_ptr<TableColumn>> m_columns;
    int m_numberOfRows = 0;
    double m_rowHeight = 24;
    Size m_intercellSpacing { 3, 2 };
    // Row tops (n + 1 values) when heights vary or rows are hidden; empty when every row is alike.
    std::vector<double> m_offsets;
    IndexSet m_hiddenRows;
    IndexSet m_selectedRows;
    int m_selectedRow = -1;
    int m_anchorRow = -1;
    int m_clickedRow = -1;
    int m_clickedColumn = -1;
    std::map<int, std::shared_ptr<TableRowView>> m_rowViews;
    int m_firstVisible = 0;
    int m_visibleCount = 0;
    std::map<std::string, std::vector<std::shared_ptr<View>>> m_reusable;
    std::map<std::string, ViewFactory> m_factories;
    std::string m_action;
    std::string m_doubleAction;
    std::weak_ptr<Responder> m_target;
    Color m_backgroundColor = Color::controlBackgroundColor();
    Color m_gridColor = Color::grayColor();
    unsigned m_gridStyleMask = TableViewGridLineStyle::none;
    bool m_alternating = false;
    bool m_allowsMultipleSelection = false;
    bool m_allowsEmptySelection = true;
    bool m_allowsColumnSelection = false;
    bool m_allowsColumnReordering = true;
    bool m_allowsColumnResizing = true;
    bool m_allowsTypeSelect = true;
    // What was typed so far, and the time of its last key.
    std::string m_typeSelectPrefix;
    double m_typeSelectTime = 0;
    bool m_typeSelecting = false;
    TableViewColumnAutoresizingStyle m_autoresizingStyle = TableViewColumnAutoresizingStyle::lastColumnOnly;
    int m_controlSize = 0;
    bool m_floatsGroupRows = false;
    TableViewRowSizeStyle m_rowSizeStyle = TableViewRowSizeStyle::custom;
    TableViewStyle m_style = TableViewStyle::automatic;
    TableViewSelectionHighlightStyle m_highlightStyle = TableViewSelectionHighlightStyle::regular;
    bool m_emphasized = false;
    bool m_tiling = false;
    bool m_updatingRows = false;
    bool m_enabled = true;
};

} // namespace platform
