/*
 * Tests MUVTableView's keyboard navigation and right-click handler, TableHandlerModel's selection
 * helpers, the sizes and layouts of the table cell classes, and SelectableTable, which fills a
 * two-column table with items and reports ticks and selections to a delegate. TableFixture puts a
 * table with a chosen number of columns in a titled window, feeds it rows from Rows and makes it
 * first responder, which the key tests rely on. Its destructor closes the window. registerCells
 * supplies the prototypes SelectableTable asks for by identifier, and stateButton finds the check
 * box inside a state cell built from them.
 */
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/Views/Tables/MUVTableRowView.hpp"
#include "VURIV/Views/Tables/MUVTableView.hpp"
#include "VURIV/Views/Tables/SelectableTable.hpp"
#include "VURIV/Views/Tables/SourceListHeaderCellView.hpp"
#include "VURIV/Views/Tables/TableCheckboxCell.hpp"
#include "VURIV/Views/Tables/TableHandlerModel.hpp"
#include "VURIV/Views/Tables/TableImageButtonCell.hpp"
#include "VURIV/Views/Tables/TableImageCell.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TableColumn.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace platform;
using namespace VURIV;

namespace {

class Rows : public TableViewDataSource {
public:
    // Mutable, so a test can shrink the table and then reload.
    int count = 5;
    int numberOfRowsInTableView(TableView&) override { return count; }
};

// A key-down carrying only a key code and modifiers, with empty character strings, so the table
// has to act on the code itself.
std::shared_ptr<Event> key(std::uint16_t code, ModifierFlags flags = {})
{
    return Event::keyEvent(EventType::keyDown, {}, flags, Event::uptime(), 0, "", "", false, code);
}

constexpr std::uint16_t aKey = 0x00, rightBracket = 0x1E, leftBracket = 0x21, downArrow = 0x7D, upArrow = 0x7E;

struct TableFixture {
    std::shared_ptr<Window> window = Window::make(Rect(0, 0, 300, 300), { StyleMask::titled });
    std::shared_ptr<MUVTableView> table = std::make_shared<MUVTableView>(Rect(0, 0, 300, 300));
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();

    // Two columns by default, the count SelectableTable needs.
    explicit TableFixture(int columns = 2)
    {
        for (int i = 0; i < columns; ++i)
            table->addTableColumn(TableColumn::make("c" + std::to_string(i)));
        // Multiple selection lets the shift and select-all cases hold more than one row.
        table->setAllowsMultipleSelection(true);
        table->setDataSource(rows);
        window->contentView()->addSubview(table);
        // Keys are taken only while the table is first responder, as the end of the navigation
        // test shows.
        window->makeFirstResponder(table);
    }
    ~TableFixture() { window->close(); }
};

// Stands for the owner of a table and its model.
class Handler : public TableHandlerModel {
public:
    // The helpers act on whatever table the test assigns here.
    std::shared_ptr<TableView> table;
    std::shared_ptr<TableView> tableView() const override { return table; }
};

class Listener : public SelectableTableDelegate {
public:
    // Labels in the order the delegate heard of them, and each state change as its label and new
    // state.
    std::vector<std::string> selected;
    std::vector<std::pair<std::string, bool>> changed;
    void selectableTableDidSelect(SelectableTable&, const SelectableTable::Item& item) override
    {
        selected.push_back(item.label);
    }
    void selectableTableDidChangeStateOf(SelectableTable&, const SelectableTable::Item& item) override
    {
        changed.emplace_back(item.label, item.state);
    }
};

// The owner's cell prototypes: a state cell with a label before its check box, a label cell with an
// image view.
void registerCells(TableView& table)
{
    // The label field comes first and the check box second, so stateButton's subviews()[1] is the
    // box; the field is not set as the cell's text field.
    table.registerViewFactory(SelectableTable::stateCellIdentifier, [] {
        auto cell = std::make_shared<TableCellView>(Rect(0, 0, 30, 24));
        cell->addSubview(std::make_shared<TextField>(Rect(0, 0, 5, 5)));
        auto box = std::make_shared<Button>(Rect(5, 2, 20, 20));
        box->setButtonType(ButtonType::switch_);
        cell->addSubview(box);
        return cell;
    });
    table.registerViewFactory(SelectableTable::labelCellIdentifier, [] {
        auto cell = std::make_shared<TableCellView>(Rect(0, 0, 200, 24));
        auto field = std::make_shared<TextField>(Rect(30, 0, 170, 24));
        auto image = std::make_shared<ImageView>(Rect(0, 0, 24, 24));
        cell->addSubview(field);
        cell->addSubview(image);
        cell->setTextField(field);
        cell->setImageView(image);
        return cell;
    });
}

std::shared_ptr<Button> stateButton(TableView& table, int row)
{
    auto cell = table.viewAtColumn(0, row, true);
    // Null when no cell exists or it has a subview count other than two, which guards the index
    // that follows.
    return cell && cell->subviews().size() == 2 ? std::dynamic_pointer_cast<Button>(cell->subviews()[1]) : nullptr;
}

} // namespace

TEST(MUVTableView, NavigationKeysFollowTheModifierTable)
{
    const auto command = ModifierFlags::command, shift = ModifierFlags::shift;
    struct Case {
        std::uint16_t code;
        ModifierFlags flags;
        IndexSet start;
        bool consumed;
        IndexSet expected;
    };
    // Down and up move by one, and with shift they extend toward the new row. Command-] and
    // Command-Shift-[ act as down and shift-up. Command-A selects all five rows and
    // Command-Shift-A clears them. With option or control added, or ] without command, the key is
    // left to others and the selection stands.
    const Case cases[] = {
        { downArrow, {}, { 1 }, true, { 2 } },
        { downArrow, shift, { 1 }, true, { 1, 2 } },
        { upArrow, {}, { 1 }, true, { 0 } },
        { upArrow, shift, { 2 }, true, { 1, 2 } },
        { rightBracket, command, { 1 }, true, { 2 } },
        { leftBracket, command | shift, { 1 }, true, { 0, 1 } },
        { aKey, command, { 1 }, true, IndexSet::range(0, 5) },
        { aKey, command | shift, { 1, 3 }, true, {} },
        // The last row swallows its key; the selection stays.
        { downArrow, {}, { 4 }, true, { 4 } },
        { upArrow, {}, { 0 }, true, { 0 } },
        { aKey, command | ModifierFlags::option, { 1 }, false, { 1 } },
        { downArrow, ModifierFlags::control, { 1 }, false, { 1 } },
        { rightBracket, {}, { 1 }, false, { 1 } },
    };
    TableFixture fixture;
    for (const auto& c : cases) {
        // Each case starts from its own selection.
        fixture.table->selectRowIndexes(c.start, false);
        EXPECT_EQ(fixture.table->performKeyEquivalent(*key(c.code, c.flags)), c.consumed) << c.code;
        EXPECT_EQ(fixture.table->selectedRowIndexes(), c.expected) << c.code << " " << c.flags.rawValue;
    }

    // Not first responder: nothing is taken.
    fixture.window->makeFirstResponder(nullptr);
    auto selectAll = key(aKey, command);
    // When the table is not first responder, the key comes back unchanged for others to handle.
    EXPECT_EQ(fixture.table->processKeyboardKeyDown(selectAll), selectAll);
    EXPECT_FALSE(fixture.table->performKeyEquivalent(*selectAll));
}

TEST(MUVTableView, RightClicksGoToTheHandlerWhenSet)
{
    TableFixture fixture;
    int clicks = 0;
    fixture.table->setRightClickHandler([&](const Event&) { ++clicks; });
    fixture.table->rightMouseDown(*Event::mouseEvent(EventType::rightMouseDown, { 10, 10 }, {}, 0, 0));
    EXPECT_EQ(clicks, 1);
}

TEST(TableHandlerModel, SelectionHelpersAndReloadKeepOnlyExistingRows)
{
    TableFixture fixture;
    Handler handler;
    handler.table = fixture.table;
    // With nothing selected, the helper returns every row.
    EXPECT_EQ(handler.selectedIndexesOrAll(), IndexSet::range(0, 5));
    handler.setSelectedRowIndexes(IndexSet { 1, 4 });
    EXPECT_EQ(handler.selectedRowIndexes(), (IndexSet { 1, 4 }));
    EXPECT_EQ(handler.selectedIndexesOrAll(), (IndexSet { 1, 4 }));

    fixture.rows->count = 3;
    // After shrinking to three rows, reloading with true keeps row 1 and drops row 4, which no
    // longer exists.
    handler.reloadData(true);
    EXPECT_EQ(handler.selectedRowIndexes(), IndexSet { 1 });
    // nullopt clears the selection.
    handler.setSelectedRowIndexes(std::nullopt);
    EXPECT_EQ(handler.selectedRowIndexes(), IndexSet());
    handler.selectAll();
    EXPECT_EQ(handler.selectedRowIndexes(), IndexSet::range(0, 3));
    handler.selectNone();
    fixture.rows->count = 0;
    handler.reloadData(false);
    // With no rows and no selection, the helper has nothing to return.
    EXPECT_EQ(handler.selectedIndexesOrAll(), IndexSet());
}

TEST(TableCells, AreBuiltOnceFromTheirValues)
{
    auto header = std::make_shared<SourceListHeaderCellView>();
    header->setFrameSize({ 120, 20 });
    // The divider is a flat line at y 0, as wide as the header, white at 20 % alpha.
    EXPECT_EQ(header->divider()->strokeColor(), MUVUtils::MUVColor::white().withAlphaComponent(0.2));
    EXPECT_EQ(header->divider()->path().boundingBox(), (Rect { 0, 0, 120, 0 }));

    auto checkbox = TableCheckboxCell::make(Size { 60, 24 });
    ASSERT_TRUE(checkbox->button());
    // The check box is centred: (60 − 28) / 2 = 16 and (24 − 16) / 2 = 4. At 100 × 30 it moves to
    // 36, 7, so its layout follows size changes.
    EXPECT_EQ(checkbox->button()->frame(), (Rect { 16, 4, 28, 16 }));
    checkbox->setFrameSize({ 100, 30 });
    EXPECT_EQ(checkbox->button()->frame(), (Rect { 36, 7, 28, 16 }));

    auto status = StatusImageButtonCell::make(Size { 40, 30 });
    ASSERT_TRUE(status->button());
    // The status cell's button is 20 × 20, draws no background and shows the download indicator.
    EXPECT_EQ(status->button()->frame().size, (Size { 20, 20 }));
    EXPECT_FALSE(status->button()->drawsBackground());
    EXPECT_EQ(status->button()->image(), MUVIcon::Action::downloadIndicator());

    auto plain = TableImageCell::make("");
    // An empty label and no image give a 200 × 24 cell with neither a text field nor an image
    // layer.
    EXPECT_EQ(plain->frame().size, (Size { 200, 24 }));
    EXPECT_FALSE(plain->textField());
    EXPECT_FALSE(plain->imageLayer());

    auto picture = TableImageCell::make("", nullptr, Image::withSize({ 18, 18 }));
    ASSERT_TRUE(picture->imageLayer());
    // An image alone is centred at its own size: (200 − 18) / 2 = 91 and (24 − 18) / 2 = 3.
    EXPECT_EQ(picture->imageLayer()->frame(), (Rect { 91, 3, 18, 18 }));

    auto labelled = TableImageCell::make("Kick", nullptr, Image::withSize({ 18, 18 }), Size { 200, 40 });
    ASSERT_TRUE(labelled->textField());
    EXPECT_EQ(labelled->textField()->stringValue(), "Kick");
    // With a label, the image moves to the leading side and is drawn 30 × 30 in the 40-point
    // height, 5 in from the edges, although the image is 18 × 18.
    EXPECT_EQ(labelled->imageLayer()->frame(), (Rect { 5, 5, 30, 30 }));
}

TEST(TableCells, ImageCellLabelsHaveTheSameLeadingInsetOnEveryRow)
{
    // A table in a scroll view that takes its size from constraints: the rows it shows are made
    // during the window's layout, and their labels' constraints must apply like any others'.
    struct ImageRows : TableViewDataSource, TableViewDelegate {
        int numberOfRowsInTableView(TableView&) override { return 40; }
        std::shared_ptr<View> viewForTableColumn(TableView&, TableColumn*, int row) override
        {
            return TableImageCell::make("Sample " + std::to_string(row));
        }
    };
    auto window = Window::make(Rect(0, 0, 300, 200), { StyleMask::titled });
    auto scrollView = std::make_shared<ScrollView>(Rect(0, 0, 10, 10));
    window->contentView()->addSubview(scrollView);
    // Pins the scroll view to the content view's edges, so its size comes from constraints.
    QRVKUtils::addEdgeInsetConstraints(*scrollView, *window->contentView(), LayoutPriority(1000), EdgeInsets {});
    auto table = std::make_shared<MUVTableView>(Rect(0, 0, 300, 200));
    auto column = TableColumn::make("c");
    column->setWidth(250);
    table->addTableColumn(column);
    auto rows = std::make_shared<ImageRows>();
    table->setDataSource(rows);
    table->setDelegate(rows);
    scrollView->setDocumentView(table);
    // Layout makes the row views for the visible rows.
    window->layoutIfNeeded();

    int checked = 0;
    table->enumerateAvailableRowViews([&](TableRowView& rowView, int row) {
        auto cell = std::dynamic_pointer_cast<TableImageCell>(rowView.viewAtColumn(0));
        ASSERT_TRUE(cell && cell->textField()) << row;
        // No image: the label sits the padding in from the cell's leading edge.
        EXPECT_EQ(cell->textField()->frame().minX(), 5) << "row " << row;
        ++checked;
    });
    // More than five rows checked shows that the enumeration did visit the visible rows.
    EXPECT_GT(checked, 5);
}

TEST(TableCells, StatusCellFromAnInterfaceFileIsAPlainImageButtonCell)
{
    // Registers the interface classes, so the class name in the file resolves.
    registerClasses();
    const std::string text = R"(<interface><objects>
        <object id="cell" class="VURIV.StatusImageButtonCell" frame="0 0 40 30"/></objects></interface>)";
    auto top = InterfaceFile::parse(text, "Cell.nib.xml", std::filesystem::temp_directory_path()).instantiate(nullptr);
    ASSERT_EQ(top.size(), 1u);
    auto cell = std::dynamic_pointer_cast<StatusImageButtonCell>(top.front());
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->button());
    // Made from a file, the button keeps drawing its background and has no image, unlike the cell
    // from make.
    EXPECT_TRUE(cell->button()->drawsBackground());
    EXPECT_FALSE(cell->button()->image());
}

TEST(SelectableTable, TicksAndSelectionsReachTheDelegateAsCopies)
{
    TableFixture fixture;
    registerCells(*fixture.table);
    auto selectable = SelectableTable::make(fixture.table);
    auto listener = std::make_shared<Listener>();
    selectable->setDelegate(listener);
    // Items give a label, an empty second field, an image and a starting tick; Snare starts ticked
    // with an image.
    selectable->addItems({ { "Kick", {}, nullptr, false }, { "Snare", {}, Image::withSize({ 8, 8 }), true } });
    selectable->addItem({ "Hat", {}, nullptr, false });
    ASSERT_EQ(fixture.table->numberOfRows(), 3);
    // Rows are shown with the package's own row view.
    EXPECT_TRUE(std::dynamic_pointer_cast<MUVTableRowView>(fixture.table->rowViewAtRow(0, true)));

    // The button after the label in the state cell is the one used; the label cell shows the item.
    auto box = stateButton(*fixture.table, 1);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->state(), ControlStateValue::on);
    // The button's tag is its row.
    EXPECT_EQ(box->tag(), 1);
    auto label = std::dynamic_pointer_cast<TableCellView>(fixture.table->viewAtColumn(1, 1, true));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textField()->stringValue(), "Snare");
    EXPECT_TRUE(label->imageView()->image());

    // A click ticks the item without a reload.
    auto kick = stateButton(*fixture.table, 0);
    ASSERT_TRUE(kick);
    // Clicking Kick's box reports Kick ticked and leaves two ticked items, Kick and Snare.
    kick->performClick();
    EXPECT_EQ(listener->changed, (std::vector<std::pair<std::string, bool>> { { "Kick", true } }));
    EXPECT_EQ(selectable->selectedItems().size(), 2u);
    // Getting the same button object back afterwards shows the cell was not rebuilt.
    EXPECT_EQ(stateButton(*fixture.table, 0), kick);

    // Two rows selected together report the last one.
    fixture.table->selectRowIndexes(IndexSet { 0, 2 }, false);
    // Selecting rows 0 and 2 at once reports only Hat, the last.
    EXPECT_EQ(listener->selected, std::vector<std::string> { "Hat" });

    selectable->selectAllItems(false);
    EXPECT_TRUE(selectable->selectedItems().empty());
    // Asking for row 3, past the three items, yields no view.
    EXPECT_FALSE(selectable->viewForTableColumn(*fixture.table, fixture.table->tableColumns()[0].get(), 3));

    // A released delegate hears nothing, and nothing fails.
    listener.reset();
    // With the delegate released, the click on Hat still ticks it, the only ticked item after
    // selectAllItems(false).
    stateButton(*fixture.table, 2)->performClick();
    EXPECT_EQ(selectable->selectedItems().size(), 1u);
}

TEST(SelectableTable, AnyColumnCountButTwoYieldsNoCells)
{
    TableFixture fixture(3);
    registerCells(*fixture.table);
    auto selectable = SelectableTable::make(fixture.table);
    test::LogCapture log;
    selectable->addItem({ "Kick", {}, nullptr, true });
    // With three columns no cell is made, and a message is logged.
    EXPECT_FALSE(fixture.table->viewAtColumn(0, 0, true));
    EXPECT_TRUE(log.contains("Expecting a 2 column table here"));

    // Gone with its owner: the table forgets it.
    selectable.reset();
    // Releasing the SelectableTable clears the table's delegate and data source.
    EXPECT_FALSE(fixture.table->delegate());
    EXPECT_FALSE(fixture.table->dataSource());
}
