#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/AppKit/TableView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

constexpr std::uint16_t downArrow = 125;
constexpr std::uint16_t upArrow = 126;

// Rows "Row 0" ... counted, each cell made through the table's view factory.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int count = 10000;
    int selectionChanges = 0;

    int numberOfRowsInTableView(TableView&) override { return count; }
    std::shared_ptr<View> viewForTableColumn(TableView& table, TableColumn*, int row) override
    {
        auto cell = std::dynamic_pointer_cast<TableCellView>(table.makeViewWithIdentifier("cell", nullptr));
        if (cell && cell->textField())
            cell->textField()->setStringValue("Row " + std::to_string(row));
        return cell;
    }
    void selectionDidChange(TableView&) override { ++selectionChanges; }
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = Application::shared();
        window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
        scrollView = std::make_shared<ScrollView>(Rect(0, 0, 300, 200));
        scrollView->setHasVerticalScroller(true);
        window->contentView()->addSubview(scrollView);
        table = std::make_shared<TableView>();
        table->setAllowsMultipleSelection(true);
        table->addTableColumn(TableColumn::make("name"));
        table->registerViewFactory("cell", [this] {
            ++cellsMade;
            auto cell = std::make_shared<TableCellView>(Rect(0, 0, 100, 20));
            auto label = TextField::labelWithString("");
            label->setFrame(Rect(4, 2, 200, 16));
            cell->addSubview(label);
            cell->setTextField(label);
            return cell;
        });
        scrollView->setDocumentView(table);
        rows = std::make_shared<Rows>();
        table->setDelegate(rows);
        table->setDataSource(rows);
        window->makeKeyAndOrderFront();
    }
    void TearDown() override { window->close(); }

    // Row height 24 plus spacing 2: rows are 26 points apart.
    void click(int row, ModifierFlags flags = {})
    {
        table->scrollRowToVisible(row);
        const Rect rect = table->rectOfRow(row);
        const Point inWindow = table->convertPointToView({ rect.midX(), rect.midY() }, nullptr);
        const int number = window->windowNumber();
        app->sendEvent(Event::mouseEvent(EventType::leftMouseDown, inWindow, flags, Event::uptime(), number));
        app->sendEvent(Event::mouseEvent(EventType::leftMouseUp, inWindow, flags, Event::uptime(), number));
    }
    void key(std::uint16_t code, ModifierFlags flags = {})
    {
        app->sendEvent(Event::keyEvent(
            EventType::keyDown, {}, flags, Event::uptime(), window->windowNumber(), "", "", false, code));
    }
    int rowViewCount() const
    {
        int count = 0;
        table->enumerateAvailableRowViews([&](TableRowView&, int) { ++count; });
        return count;
    }

    std::shared_ptr<Application> app;
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<TableView> table;
    std::shared_ptr<Rows> rows;
    int cellsMade = 0;
};

TEST_F(TableViewTest, OnlyVisibleRowsHaveViewsAndViewsAreReused)
{
    EXPECT_EQ(table->frame().height(), 10000 * 26);
    // 200 points show rows 0 to 7.
    EXPECT_EQ(rowViewCount(), 8);
    EXPECT_EQ(table->visibleRowRange(), std::make_pair(0, 8));
    auto cell = std::dynamic_pointer_cast<TableCellView>(table->viewAtColumn(0, 3, false));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textField()->stringValue(), "Row 3");

    scrollView->scrollToPoint({ 0, 5000 * 26 });
    EXPECT_EQ(rowViewCount(), 8);
    EXPECT_FALSE(table->rowViewAtRow(0, false));
    ASSERT_TRUE(table->rowViewAtRow(5000, false));
    EXPECT_EQ(table->rowViewAtRow(5000, false)->frame(), Rect(0, 5000 * 26, 300 - 15, 26));
    // The cells of rows that went out of sight served the new ones.
    EXPECT_LE(cellsMade, 8);
    EXPECT_EQ(table->rowForView(*table->viewAtColumn(0, 5001, false)), 5001);
}

TEST_F(TableViewTest, ClicksSelectExtendAndToggleRows)
{
    struct Step {
        int row;
        ModifierFlags flags;
        IndexSet expected;
    } steps[] = {
        { 2, {}, { 2 } },
        { 5, ModifierFlags::shift, { 2, 3, 4, 5 } },
        { 3, ModifierFlags::command, { 2, 4, 5 } },
        { 9, ModifierFlags::command, { 2, 4, 5, 9 } },
        { 7, {}, { 7 } },
    };
    for (auto& step : steps) {
        click(step.row, step.flags);
        EXPECT_EQ(table->selectedRowIndexes(), step.expected) << "row " << step.row;
    }
    EXPECT_EQ(table->selectedRow(), 7);
    EXPECT_EQ(rows->selectionChanges, 5);
    EXPECT_EQ(table->clickedRow(), 7);
    EXPECT_TRUE(table->rowViewAtRow(7, false)->isSelected());
    EXPECT_FALSE(table->rowViewAtRow(2, false)->isSelected());
}

TEST_F(TableViewTest, ArrowKeysSkipHiddenRowsAndScroll)
{
    table->hideRowsAtIndexes(IndexSet::range(3, 2));
    click(2);
    key(downArrow);
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet { 5 });
    key(downArrow, ModifierFlags::shift);
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 5, 6 }));
    key(upArrow);
    key(upArrow);
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet { 2 });
    // Hidden rows take no room and get no views.
    EXPECT_EQ(table->rectOfRow(3).height(), 0);
    EXPECT_EQ(table->rectOfRow(5).minY(), 3 * 26);
    EXPECT_FALSE(table->rowViewAtRow(3, false));

    // Far down the table the selection brings its row into view.
    table->selectRowIndexes(IndexSet::single(9000), false);
    key(downArrow);
    EXPECT_EQ(table->selectedRow(), 9001);
    EXPECT_TRUE(table->rowViewAtRow(9001, false));
    table->selectRowIndexes(IndexSet::single(9999), false);
    key(downArrow);
    EXPECT_EQ(table->selectedRow(), 9999);
}

TEST_F(TableViewTest, SelectionRulesOfSingleAndEmptySelection)
{
    table->setAllowsMultipleSelection(false);
    table->selectRowIndexes(IndexSet { 1, 4 }, false);
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet { 4 });
    table->selectAll();
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet { 4 });
    table->setAllowsEmptySelection(false);
    table->deselectAll();
    EXPECT_EQ(table->selectedRow(), 4);

    table->setAllowsMultipleSelection(true);
    table->setAllowsEmptySelection(true);
    table->selectAll();
    EXPECT_EQ(table->numberOfSelectedRows(), 10000);
    // Rows past a shrunk row count leave the selection.
    rows->count = 3;
    table->reloadData();
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet::range(0, 3));
    EXPECT_EQ(table->rowAtPoint({ 10, 3 * 26 + 1 }), -1);
}

TEST_F(TableViewTest, ScrolledTableDrawsItsSelection)
{
    scrollView->scrollToPoint({ 0, 40 * 26 });
    table->selectRowIndexes(IndexSet { 41, 43 }, false);
    window->makeFirstResponder(table);
    auto picture = test::snapshot(*scrollView);
    test::keepArtefact(picture, "ScrolledTableSelection");
    const auto accent = Color::controlAccentColor();
    auto channel = [](double v) { return unsigned(std::lround(v * 255)); };
    const unsigned expected = channel(accent.redComponent()) << 16 | channel(accent.greenComponent()) << 8
        | channel(accent.blueComponent());
    // Row 41 lies 26 to 52 points from the top of the shown part; row 42 is not selected.
    EXPECT_EQ(test::rgbAt(picture, 250, 30), expected);
    EXPECT_NE(test::rgbAt(picture, 250, 56), expected);
    EXPECT_EQ(test::rgbAt(picture, 250, 82), expected);
}

// The table's context menu is its view's, whichever way it is set or read.
TEST_F(TableViewTest, ContextMenuIsTheViewsMenu)
{
    auto menu = Menu::make("Rows");
    table->setMenu(menu);
    EXPECT_EQ(static_cast<View&>(*table).menu(), menu);
    EXPECT_EQ(table->menu(), menu);
}

} // namespace
