/*
 * Exercises the table kit through a live window and offscreen snapshots. A fixture builds a titled
 * window holding a TableViewContainer whose table has three columns and a six-row data source.
 * Tests then drive it with synthesized mouse events, selection calls and reloads. Rendering tests
 * snapshot a single row, cell or table and compare packed pixel values or perceived lightness
 * against expected numbers. Other tests check the container's defaults, the three ways a container
 * can be built, cell layout offsets, ShapeFactory geometry and errors, and how a row's selection
 * state reaches its cells' background style.
 */
#include "QRVKUI/InterfaceClasses.hpp"
#include "QRVKUI/Shapes/ShapeFactory.hpp"
#include "QRVKUI/Tables/QVTableRowView.hpp"
#include "QRVKUI/Tables/QVTableView.hpp"
#include "QRVKUI/Tables/TableCellView.hpp"
#include "QRVKUI/Tables/TableViewContainer.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/SimulatedMenus.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

using namespace QRVKUI;
using namespace platform;
using platform::test::snapshot;

namespace {

// Packs a pixel as 0xRRGGBBAA, with each channel rounded to 0–255. An opaque pure red reads
// 0xff0000ff and a fully transparent black pixel reads 0, so tests can compare these words
// directly.
unsigned rgba(const qt::Bitmap& bitmap, int x, int y)
{
    const auto c = bitmap.colorAt(x, y);
    auto channel = [](double v) { return unsigned(std::lround(v * 255)); };
    return channel(c.red) << 24 | channel(c.green) << 16 | channel(c.blue) << 8 | channel(c.alpha);
}

// Data source that answers only with a row count. Tests change count and reload to see how the
// selection helpers behave once there are no rows.
class Rows : public TableViewDataSource {
public:
    int count = 6;
    int numberOfRowsInTableView(TableView&) override { return count; }
};

class QVTableViewTest : public ::testing::Test {
protected:
    // Builds the window, its content view and the container in that order, then takes the table
    // from the container. The layout pass at the end gives rows their rects before any test
    // computes click points from rectOfRow.
    void SetUp() override
    {
        app = Application::shared();
        window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
        container = std::make_shared<TableViewContainer>(Rect(0, 0, 300, 200));
        window->contentView()->addSubview(container);
        table = container->tableView();
        // The title Name is used twice, so lookups by title must return the first match (index 0
        // in SelectionConveniences). Each identifier is the title plus -id.
        for (auto title : { "Name", "Size", "Name" }) {
            auto column = TableColumn::make(std::string(title) + "-id");
            column->setTitle(title);
            table->addTableColumn(column);
        }
        // rows comes from its default member initializer, which runs before SetUp, so it already
        // exists here.
        table->setDataSource(rows);
        window->makeKeyAndOrderFront();
        window->layoutIfNeeded();
    }
    // Closing the window after each test keeps the next test's fixture independent of this one.
    void TearDown() override { window->close(); }
    // Clicks the middle of a row. rectOfRow is in the table's coordinates; converting to a null
    // view gives window coordinates, which the mouse event needs together with the window number.
    void clickRow(int row, EventType type, ModifierFlags flags)
    {
        const Rect rect = table->rectOfRow(row);
        const Point at = table->convertPointToView({ rect.midX(), rect.midY() }, nullptr);
        app->sendEvent(Event::mouseEvent(type, at, flags, Event::uptime(), window->windowNumber()));
    }

    std::shared_ptr<Application> app;
    std::shared_ptr<Window> window;
    std::shared_ptr<TableViewContainer> container;
    // Intercepts menus the table presents. A test installs a chooser that is called for each
    // presentation, which the right-click test uses to count them.
    test::SimulatedMenus menus;
    std::shared_ptr<QVTableView> table;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

// Checks the defaults the container gives its table, and the scroll view that wraps the table and
// fills the container's bounds.
TEST_F(QVTableViewTest, StandardSettingsAndContainer)
{
    EXPECT_TRUE(table->allowsMultipleSelection());
    EXPECT_TRUE(table->allowsColumnSelection());
    EXPECT_FALSE(table->allowsTypeSelect());
    EXPECT_EQ(table->intercellSpacing(), Size(4, 4));
    EXPECT_EQ(table->gridStyleMask(), TableViewGridLineStyle::solidVertical);
    EXPECT_TRUE(table->usesAlternatingRowBackgroundColors());
    EXPECT_EQ(table->backgroundColor(), Color::clearColor());
    EXPECT_EQ(table->columnAutoresizingStyle(), TableViewColumnAutoresizingStyle::none);

    auto scrollView = container->scrollView();
    EXPECT_EQ(scrollView->superview(), container);
    EXPECT_EQ(scrollView->frame(), container->bounds());
    EXPECT_EQ(scrollView->documentView(), table);
    EXPECT_TRUE(scrollView->autohidesScrollers());
    EXPECT_TRUE(scrollView->usesPredominantAxisScrolling());
    EXPECT_FALSE(scrollView->drawsBackground());
    EXPECT_EQ(scrollView->borderType(), BorderType::noBorder);
}

TEST(TableViewContainer, HoldsItsTableHoweverItIsMadeAndShown)
{
    Application::shared();
    // True only when the container has exactly one subview, that subview is a ScrollView, and its
    // document view is a QVTableView.
    auto holdsTable = [](TableViewContainer& container) {
        const auto& subviews = container.subviews();
        auto scroll = subviews.empty() ? nullptr : std::dynamic_pointer_cast<ScrollView>(subviews.front());
        return subviews.size() == 1 && scroll && std::dynamic_pointer_cast<QVTableView>(scroll->documentView());
    };

    // Made by its constructor and set as a window's content view, which gives it no superview.
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    auto content = std::make_shared<TableViewContainer>(Rect(0, 0, 300, 200));
    window->setContentView(content);
    EXPECT_TRUE(holdsTable(*content));
    window->close();

    // Second way: the factory, never placed in a window.
    EXPECT_TRUE(holdsTable(*TableViewContainer::make(Rect(0, 0, 100, 100))));

    // Third way: the kit's classes are registered before an interface file names one by class,
    // then the single top-level object is decoded and checked.
    registerClasses();
    auto top = InterfaceFile::parse(
        R"(<interface><objects><object id="t" class="QRVKUI.TableViewContainer" frame="0 0 100 80"/></objects></interface>)",
        "Table.nib.xml", std::filesystem::temp_directory_path())
                   .instantiate(nullptr);
    ASSERT_EQ(top.size(), 1u);
    auto decoded = std::dynamic_pointer_cast<TableViewContainer>(top.front());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(holdsTable(*decoded));
}

// A left click with control alone is reported to the handler and selects nothing. Adding shift
// makes it an ordinary click that selects row 1 and is not reported. A real right click is
// reported, so the count goes 1, 1, 2.
TEST_F(QVTableViewTest, ControlClickAloneIsARightClick)
{
    std::vector<EventType> reported;
    table->setEventHandler([&](const QVTableView::Event& event) { reported.push_back(event.event->type()); });
    clickRow(1, EventType::leftMouseDown, ModifierFlags::control);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty());
    clickRow(1, EventType::leftMouseDown, ModifierFlags::control | ModifierFlags::shift);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(table->selectedRow(), 1);
    clickRow(2, EventType::rightMouseDown, {});
    EXPECT_EQ(reported.size(), 2u);
}

// With no event handler, a right click presents the table's menu; the chooser returns an empty
// path, so no item is picked. Once any handler is set, the same click goes to the handler and the
// count stays at 1.
TEST_F(QVTableViewTest, RightClickWithoutHandlerShowsTheTablesMenu)
{
    auto menu = Menu::make();
    menu->addItem("Reveal", "", "");
    table->setMenu(menu);
    int shown = 0;
    menus.choose([&](auto&, auto&) {
        ++shown;
        return std::optional<qt::MenuPath>();
    });
    clickRow(0, EventType::rightMouseDown, {});
    EXPECT_EQ(shown, 1);
    table->setEventHandler([](const QVTableView::Event&) {});
    clickRow(0, EventType::rightMouseDown, {});
    EXPECT_EQ(shown, 1);
}

// selectedIndexesOrAll gives every row while nothing is selected, but only the selection once
// there is one. reloadData(true) keeps the selection.
TEST_F(QVTableViewTest, SelectionConveniences)
{
    EXPECT_EQ(table->selectedIndexesOrAll(), IndexSet::range(0, 6));
    table->setSelectedRowIndexes({ 1, 3 });
    EXPECT_EQ(table->selectedIndexesOrAll(), (IndexSet { 1, 3 }));
    table->reloadData(true);
    EXPECT_EQ(table->selectedRowIndexes(), (IndexSet { 1, 3 }));
    table->setSelectedRowIndexes({});
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty());
    table->selectAll();
    EXPECT_EQ(table->numberOfSelectedRows(), 6);
    table->selectNone();
    EXPECT_EQ(table->numberOfSelectedRows(), 0);
    // With the count at 0 and the table reloaded, there are no rows to fall back on, so the result
    // is empty.
    rows->count = 0;
    table->reloadData(false);
    EXPECT_TRUE(table->selectedIndexesOrAll().isEmpty());

    // Matches the first of the two Name columns.
    EXPECT_EQ(table->indexOfColumnTitled("Name"), 0);
    EXPECT_EQ(table->indexOfColumnTitled("Size"), 1);
    EXPECT_EQ(table->indexOfColumnTitled("Date"), std::nullopt);
    EXPECT_EQ(table->columnTitled("Size")->identifier(), "Size-id");
}

// By what the cases show, the three colours are the emphasized fill, the unemphasized fill and the
// stroke. Each case draws a selected row 24 high and reads the pixel at (1, 1) and at the middle,
// e.g. (5, 12) for the 10-wide case.
TEST(QVTableRowViewTest, SelectionShapeFollowsRadiusAndWidth)
{
    const Color red = Color::sRGB(1, 0, 0), green = Color::sRGB(0, 1, 0), blue = Color::sRGB(0, 0, 1);
    struct Case {
        const char* name;
        double width;
        double radius;
        bool emphasized;
        unsigned cornerPixel; // at (1, 1)
        unsigned middlePixel;
    } cases[] = {
        { "radius too large for the width", 10, 6, true, 0xff0000ff, 0xff0000ff },
        { "small radius", 100, 2, true, 0xff0000ff, 0xff0000ff },
        { "inset rounded shape", 100, 3, true, 0x00000000, 0xff0000ff },
        { "not emphasized", 100, 0, false, 0x00ff00ff, 0x00ff00ff },
    };
    for (auto& c : cases) {
        // Only the radius-3 case leaves (1, 1) transparent. Radius 6 on a 10-wide row and radius 2
        // both fill it with red.
        auto row = std::make_shared<QVTableRowView>(red, green, blue, std::nullopt, c.radius);
        row->setFrame(Rect(0, 0, c.width, 24));
        row->setSelected(true);
        row->setEmphasized(c.emphasized);
        auto picture = snapshot(*row);
        EXPECT_EQ(rgba(picture, 1, 1), c.cornerPixel) << c.name;
        EXPECT_EQ(rgba(picture, int(c.width / 2), 12), c.middlePixel) << c.name;
    }
    // An outline in the stroke colour, lighter while emphasized.
    auto row = std::make_shared<QVTableRowView>(red, green, blue, std::nullopt, std::nullopt);
    row->setFrame(Rect(0, 0, 100, 24));
    row->setSelected(true);
    row->setLineWidth(2);
    // (0, 12) lies on the left edge, where the 2-wide outline is drawn, so it must not be the
    // plain emphasized fill.
    EXPECT_NE(rgba(snapshot(*row), 0, 12), 0xff0000ffu);
    EXPECT_EQ(row->colors()->get(ComponentColor::Key::stroke).unselected, blue);

    // Built with no colour set and no radius: radius and line width are 0, and the background
    // matches a default ComponentColor.
    auto plain = std::make_shared<QVTableRowView>(nullptr, std::nullopt);
    EXPECT_EQ(plain->cornerRadius(), 0);
    EXPECT_EQ(plain->lineWidth(), 0);
    EXPECT_EQ(
        plain->colors()->get(ComponentColor::Key::background), ComponentColor().get(ComponentColor::Key::background));
}

TEST(TableCellViewTest, ImageCellLayout)
{
    // A blank 18×18 bitmap serves as the cell's image.
    auto image = std::make_shared<const CGImage>(qt::Bitmap(18, 18));
    // The default frame is 200×24. With the image, the text starts at 28 and ends 5 short of the
    // edge: 200 − 28 − 5 = 167.
    auto both = ImageTableCellView::make("Title", nullptr, std::nullopt, image, std::nullopt);
    EXPECT_EQ(both->frame().size, Size(200, 24));
    ASSERT_TRUE(both->textField());
    EXPECT_EQ(both->textField()->frame().minX(), 28);
    EXPECT_EQ(both->textField()->frame().width(), 200 - 28 - 5);

    // Without an image, the text runs from 5 to 5 short of the right edge: 100 − 5 − 5 = 90 on a
    // 100-wide cell.
    auto textOnly = ImageTableCellView::make("Title", nullptr, std::nullopt, nullptr, Size(100, 30));
    EXPECT_EQ(textOnly->textField()->frame().minX(), 5);
    EXPECT_EQ(textOnly->textField()->frame().width(), 90);
    textOnly->setFrameSize({ 4, 30 }); // too narrow: no layout
    EXPECT_EQ(textOnly->textField()->frame().width(), 90);

    // No title means no text field at all.
    auto imageOnly = ImageTableCellView::make(std::nullopt, nullptr, std::nullopt, image, std::nullopt);
    EXPECT_FALSE(imageOnly->textField());

    auto cell = std::make_shared<QRVKUI::TableCellView>(Rect(0, 0, 200, 24));
    cell->createTextField("");
    ASSERT_TRUE(cell->textField());
    // 4 in, where a rounded selection fill starts, and in the middle of the cell's height, also after
    // the cell is resized.
    const double emptyHeight = cell->textField()->frame().height();
    // For example, a field 16 high sits at y = round((24 − 16) / 2) = 4, and at round((40 − 16) /
    // 2) = 12 after the resize.
    EXPECT_EQ(cell->textField()->frame().origin, Point(4, std::round((24 - emptyHeight) / 2)));
    cell->setFrameSize({ 160, 40 });
    EXPECT_EQ(cell->textField()->frame().origin, Point(4, std::round((40 - emptyHeight) / 2)));
    EXPECT_EQ(cell->textField()->superview(), cell);
    EXPECT_EQ(cell->textColor(), Color::secondaryLabelColor());
}

// Checks shape bounds and first path points. It then checks that sizes with a zero or negative
// side throw an Error with code 1 and the size printed to one decimal place.
TEST(ShapeFactoryTest, ShapesAndTheirErrors)
{
    using ShapeFactory::Shape;
    // The bounds of a 10×2 line start at x = −1 and are 11 wide, so they reach from −1 to 10.
    EXPECT_EQ(ShapeFactory::create(Shape::line, Size(10, 2)).bounds(), Rect(-1, 0, 11, 2));
    Point points[3];
    // elementAtIndex(0) fills points with the first element's point: (5, 0) for a down marker and
    // (5, 20) for an up one, on opposite edges of the 10×20 size.
    auto down = ShapeFactory::create(Shape::markerDown, Size(10, 20));
    down.elementAtIndex(0, points);
    EXPECT_EQ(points[0], Point(5, 0));
    auto up = ShapeFactory::create(Shape::markerUp, Size(10, 20));
    up.elementAtIndex(0, points);
    EXPECT_EQ(points[0], Point(5, 20));
    // create also accepts a Rect, and the shape keeps its origin.
    EXPECT_EQ(ShapeFactory::create(Shape::oval, Rect(5, 6, 10, 20)).bounds(), Rect(5, 6, 10, 20));
    struct Case {
        Shape shape;
        Size size;
        const char* message;
    } failures[] = {
        { Shape::line, { 0, 5 }, "invalid size (0.0, 5.0)" },
        { Shape::markerUp, { 3, -1 }, "invalid size (3.0, -1.0)" },
        { Shape::oval, { 2.5, 0 }, "invalid size (2.5, 0.0)" },
    };
    for (auto& c : failures) {
        try {
            ShapeFactory::create(c.shape, c.size);
            // Reached only when create returns instead of throwing.
            ADD_FAILURE() << c.message;
        } catch (const Error& error) {
            EXPECT_EQ(error.localizedDescription(), c.message);
            EXPECT_EQ(error.code(), 1);
        }
    }
}

} // namespace

#include "QRVKUI/Tables/FinderTagTableCellView.hpp"

// Three tag colours draw three 16-wide dots, each 8 to the right of the last, so neighbours
// overlap by half: x at 0, 8 and 16. The container is 32 wide, and its right edge is 4 short of
// the 200-wide cell, at 196.
TEST(FinderTagTableCellViewTest, DotsOverlapAtTheRightEdge)
{
    using QRVKUtils::FinderTag;
    using QRVKUtils::TagColor;
    QRVKUtils::FinderTagGroup three({ FinderTag::withTagColor(TagColor::red), FinderTag::withTagColor(TagColor::blue),
        FinderTag::withTagColor(TagColor::green) });
    auto cell = QRVKUI::FinderTagTableCellView::make(three, std::nullopt);
    const auto& dots = cell->colorsContainer()->sublayers();
    ASSERT_EQ(dots.size(), 3u);
    std::vector<double> xs;
    for (auto& dot : dots) {
        xs.push_back(dot->frame().minX());
        EXPECT_EQ(dot->frame().width(), 16);
    }
    EXPECT_EQ(xs, (std::vector<double> { 0, 8, 16 }));
    const platform::Rect container = cell->colorsContainer()->frame();
    EXPECT_EQ(container.width(), 32);
    EXPECT_EQ(container.maxX(), 196);
    EXPECT_EQ(cell->textField()->frame().minX(), 4);
    // The text field runs from 4 to 4 before the dots, ending at 164 − 4 = 160 here.
    EXPECT_EQ(cell->textField()->frame().maxX(), container.minX() - 4);
    EXPECT_EQ(cell->textField()->stringValue(), three.description());

    // A taller cell moves the dots but keeps their size until the tags are set again.
    cell->setFrameSize({ 200, 40 });
    // The dots are recentred at y 20 in the 40-high cell but stay 16 wide.
    EXPECT_EQ(dots[0]->frame().width(), 16);
    EXPECT_EQ(dots[0]->frame().midY(), 20);
    // Setting the tags again rebuilds the dots, now 32 wide.
    cell->setFinderTags(three);
    EXPECT_EQ(cell->colorsContainer()->sublayers()[0]->frame().width(), 32);

    // A tag with only a label draws no dots. The container is hidden and the text ends 16 short of
    // the edge, at 184.
    auto colourless = QRVKUI::FinderTagTableCellView::make(
        QRVKUtils::FinderTagGroup({ FinderTag::withLabel("Work") }), std::nullopt);
    EXPECT_TRUE(colourless->colorsContainer()->isHidden());
    EXPECT_EQ(colourless->textField()->frame().maxX(), 200 - 16);
}

// A row's text reads on the selection the row draws: on the dark fill of an unemphasized selection
// (the table without the keyboard) as on the emphasized one, the label's text is drawn light; a row
// not selected keeps the label's own colour.
// A selection whose table does not have the keyboard still reads against the rows, striped or not,
// in either appearance: the default colour set's unemphasized fill is the ground itself.
TEST_F(QVTableViewTest, TheDefaultUnemphasizedSelectionStandsOutFromTheRows)
{
    // KitRows is also the delegate, so every row view is a QVTableRowView with the default colour
    // set (nullptr) and radius 4.
    class KitRows : public Rows, public TableViewDelegate {
    public:
        std::shared_ptr<TableRowView> rowViewForRow(TableView&, int) override
        {
            return std::make_shared<QVTableRowView>(nullptr, 4.0);
        }
    };
    auto kitRows = std::make_shared<KitRows>();
    table->setDataSource(kitRows);
    table->setDelegate(kitRows);
    table->setUsesAlternatingRowBackgroundColors(true);
    table->reloadData();
    // Covers both appearances, and selects rows 1 and 2 so the selection lands on each stripe of
    // the alternating background. Each selected row is compared with rows 3 and 4, one of each
    // stripe.
    for (const char* name : { Appearance::darkAquaName, Appearance::aquaName }) {
        SCOPED_TRACE(name);
        window->setAppearance(Appearance::named(name));
        for (int selected : { 1, 2 }) {
            SCOPED_TRACE(selected);
            // Selecting in code leaves the window's first responder elsewhere, which the assert
            // checks, so the selection is drawn unemphasized.
            table->selectRowIndexes(IndexSet { selected }, false);
            ASSERT_NE(window->firstResponder(), table);
            window->displayIfNeeded();
            const auto picture = snapshot(*table);
            // Lightness of a row's middle as a person sees it, laid over the content's ground.
            Appearance::Scope look(Appearance::named(name));
            const Color ground = Color::controlBackgroundColor().concrete();
            // Composites the middle pixel over the ground by its alpha, then weights red, green
            // and blue by 0.299, 0.587 and 0.114. The selected row must differ from each other row
            // by more than 0.08 on this 0–1 scale.
            auto lightness = [&](int row) {
                const Rect rect = table->rectOfRow(row);
                const auto c = picture.colorAt(int(rect.midX()), int(rect.midY()));
                auto over = [&](double value, double under) { return value * c.alpha + under * (1 - c.alpha); };
                return 0.299 * over(c.red, ground.redComponent()) + 0.587 * over(c.green, ground.greenComponent())
                    + 0.114 * over(c.blue, ground.blueComponent());
            };
            for (int other : { 3, 4 })
                EXPECT_GT(std::abs(lightness(selected) - lightness(other)), 0.08) << "against row " << other;
        }
    }
}

// Each case snapshots a 120×24 row holding one cell with a text field. A selected row, emphasized
// or not, must give the cell the emphasized background style. It must also have some pixel left of
// the text's right edge whose red + green + blue exceeds 0xe0 × 3 = 672.
TEST(QVTableRowViewTest, RowTextsReadOnTheSelectionInEitherEmphasis)
{
    Application::shared();
    const Color accent = Color::sRGB(0.2, 0.4, 0.9);
    struct Case {
        const char* what;
        bool selected;
        bool emphasized;
        bool lightText;
    };
    for (const auto& c : { Case { "emphasized", true, true, true }, Case { "unemphasized", true, false, true },
             Case { "not selected", false, false, false } }) {
        SCOPED_TRACE(c.what);
        auto row = std::make_shared<QVTableRowView>(accent, 0.0);
        row->setFrame(Rect(0, 0, 120, 24));
        auto cell = std::make_shared<QRVKUI::TableCellView>(Rect(0, 0, 120, 24));
        row->addSubview(cell);
        cell->createTextField("Snare drum");
        row->setSelected(c.selected);
        row->setEmphasized(c.emphasized);
        EXPECT_EQ(cell->backgroundStyle(), c.lightText ? BackgroundStyle::emphasized : BackgroundStyle::normal);
        const auto picture = snapshot(*row);
        // The brightest pixel of the text's area.
        unsigned brightest = 0;
        const Rect text = cell->textField()->frame();
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < int(text.maxX()); ++x) {
                // Shifting out the alpha byte leaves 0xRRGGBB, and the three channel bytes are
                // then summed.
                const unsigned c8 = rgba(picture, x, y) >> 8;
                brightest = std::max(brightest, ((c8 >> 16) & 0xff) + ((c8 >> 8) & 0xff) + (c8 & 0xff));
            }
        // An unselected row gets no lightness check; its text field's cell only must not report an
        // emphasized background.
        if (c.lightText)
            EXPECT_GT(brightest, 0xe0u * 3) << std::hex << brightest;
        else
            EXPECT_EQ(cell->textField()->textFieldCell().isOnEmphasizedBackground(), false);
    }
}

// A selected row whose selection stops being drawn, or whose colours change, tells its cells at once:
// their texts must not stay light on a light or missing fill.
TEST(QVTableRowViewTest, CellsFollowASelectedRowsHighlightStyleAndColours)
{
    Application::shared();
    // Builds a colour set whose background is the same fill whether selected or not, so only the
    // fill's darkness varies between steps.
    auto colours = [](Color fill) {
        auto set = std::make_shared<ComponentColor>();
        set->set(ComponentColor::Key::background, SelectedColor(fill, fill));
        return set;
    };
    auto row = std::make_shared<QVTableRowView>(colours(Color::sRGB(0.1, 0.1, 0.3)), 0.0);
    row->setFrame(Rect(0, 0, 120, 24));
    auto cell = std::make_shared<QRVKUI::TableCellView>(Rect(0, 0, 120, 24));
    row->addSubview(cell);
    row->setSelected(true);
    row->setEmphasized(true);
    ASSERT_EQ(cell->backgroundStyle(), BackgroundStyle::emphasized);

    struct Step {
        const char* what;
        std::function<void()> change;
        BackgroundStyle style;
    };
    // Steps run in order, each starting from the state the last one left. Dark fill with regular
    // highlight gives emphasized; turning the highlight off or switching to a light fill gives
    // normal. The row is never reselected.
    const Step steps[] = {
        { "no highlight", [&] { row->setSelectionHighlightStyle(TableViewSelectionHighlightStyle::none); },
            BackgroundStyle::normal },
        { "highlight again", [&] { row->setSelectionHighlightStyle(TableViewSelectionHighlightStyle::regular); },
            BackgroundStyle::emphasized },
        { "light colours", [&] { row->setColors(colours(Color::sRGB(0.95, 0.95, 0.8))); }, BackgroundStyle::normal },
        { "dark colours", [&] { row->setColors(colours(Color::sRGB(0.2, 0.1, 0.1))); }, BackgroundStyle::emphasized },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(cell->backgroundStyle(), step.style);
    }
}
