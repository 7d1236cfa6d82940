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
// Rows "Row 0" ... counted, each cell made through the table's view factory; or, where given, rows
// named in turn by `names`.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    int count = 10000;
    int selectionChanges = 0;
    std::vector<std::string> names;

    int numberOfRowsInTableView(TableView&) override { return count; }
    std::shared_ptr<View> viewForTableColumn(TableView& table, TableColumn*, int row) override
    {
        auto cell = std::dynamic_pointer_cast<TableCellView>(table.makeViewWithIdentifier("cell", nullptr));
        if (cell && cell->textField())
            cell->textField()->setStringValue(
                names.empty() ? "Row " + std::to_string(row) : names[std::size_t(row) % names.size()]);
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
    // Text typed as one key at a time of the events' clock.
    void typeAt(const std::string& text, double time)
    {
        app->sendEvent(Event::keyEvent(EventType::keyDown, {}, {}, time, window->windowNumber(), text, text, false, 0));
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

// Letters typed while the table has the keyboard select the next row whose text starts with them.
// Letters typed close together make one word; after the pause, or any other key, a letter begins
// anew; the same letter again goes on to the next row it starts.
TEST_F(TableViewTest, TypedLettersSelectTheRowTheyStart)
{
    struct Press {
        const char* text; // a letter typed, "Down" for the arrow key, or "Click" for a click on row 3
        double at; // the key's time, in seconds
        int selected; // the row selected after it
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        int hidden = -1;
        bool allowed = true;
    };
    const Case cases[] = {
        { "a word's letters find it from the selected row, case aside",
            { { "s", 0, 1 }, { "n", 0.1, 1 }, { "A", 0.2, 1 }, { "p", 0.3, 5 } } },
        { "the same letter goes on to the next row it starts, round from the end",
            { { "s", 0, 1 }, { "s", 0.1, 5 }, { "s", 0.2, 1 } } },
        { "a letter after the pause begins anew",
            { { "h", 0, 2 }, { "c", 0.5, 2 }, { "c", 0.5 + TableView::typeSelectPause + 0.1, 4 } } },
        { "a blank is part of a word begun", { { "h", 0, 2 }, { "i", 0.1, 2 }, { " ", 0.2, 3 }, { "t", 0.3, 3 } } },
        { "a blank alone finds nothing", { { " ", 0, 0 } } },
        { "another key begins anew", { { "s", 0, 1 }, { "Down", 0.1, 2 }, { "n", 0.2, 2 } } },
        { "a click begins anew", { { "s", 0, 1 }, { "Click", 0.1, 3 }, { "n", 0.2, 3 } } },
        { "a hidden row is passed by", { { "h", 0, 3 } }, 2 },
        { "a table without type-select takes no letters", { { "s", 0, 0 } }, -1, false },
    };
    rows->count = 6;
    rows->names = { "Kick", "Snare", "Hi-hat", "Hi tom", "Clap", "snap" };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table->reloadData();
        table->unhideRowsAtIndexes(IndexSet::range(0, 6));
        if (c.hidden >= 0)
            table->hideRowsAtIndexes(IndexSet::single(c.hidden));
        table->setAllowsTypeSelect(c.allowed);
        table->selectRowIndexes(IndexSet::single(0), false);
        ASSERT_TRUE(window->makeFirstResponder(table));
        // Each case at times of its own, well after the last.
        const double start = 100.0 * double(&c - cases);
        for (const auto& press : c.presses) {
            SCOPED_TRACE(press.text);
            if (std::string(press.text) == "Down")
                key(downArrow);
            else if (std::string(press.text) == "Click")
                click(3);
            else
                typeAt(press.text, start + press.at);
            EXPECT_EQ(table->selectedRowIndexes(), IndexSet::single(press.selected));
        }
        window->makeFirstResponder(nullptr);
    }
}

// A row found far out of sight is selected and brought into view; the cells read on the way are made
// for a few views, not one each.
TEST_F(TableViewTest, TypeSelectFindsRowsOutOfSightThroughFewViews)
{
    ASSERT_TRUE(window->makeFirstResponder(table));
    const int made = cellsMade;
    double at = 0;
    for (char c : std::string("row 9876"))
        typeAt(std::string(1, c), at += 0.05);
    EXPECT_EQ(table->selectedRowIndexes(), IndexSet::single(9876));
    EXPECT_TRUE(table->rowViewAtRow(9876, false));
    EXPECT_LE(cellsMade - made, 16);
}
