/*
 * Tests the menu, selection and screen helpers against platform widgets built in memory. The menu
 * helpers are checked for checking and copying items and for showing a context menu. The selection
 * helpers are checked for stepping and extending selections in tables and browsers, recognising
 * toggle button types, scrolling a clip view directly or animated, and expanding or collapsing
 * selected outline rows. The screen helpers are checked for clamping rectangles and for describing
 * and finding screens. Fixtures at file scope build the models: menuOf and states convert between
 * title-state lists and menus, TableFixture sets up a table's rows, hidden rows and selection,
 * Flipped gives a top-down document, and Tree serves a fixed hierarchy while recording expand and
 * collapse notifications. Context menus are answered by SimulatedMenus, and animation runs on a
 * manual clock while the main loop is spun.
 */
#include "QRVKUtils/Extensions/AppKit/MenuExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ScreenExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/SelectionExtensions.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/SimulatedMenus.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Each pair becomes one item with that title and state; the other two item arguments are empty
// strings.
std::shared_ptr<Menu> menuOf(const std::vector<std::pair<std::string, ControlStateValue>>& items)
{
    auto menu = Menu::make();
    for (auto& [title, state] : items)
        menu->addItem(title, "", "")->setState(state);
    return menu;
}

// Reads back each item's raw state value in menu order; the tests expect off as 0 and on as 1.
std::vector<long> states(const Menu& menu)
{
    std::vector<long> result;
    for (auto& item : menu.items())
        result.push_back(item->state().rawValue);
    return result;
}

const ControlStateValue on = ControlStateValue::on;
const ControlStateValue off = ControlStateValue::off;

} // namespace

TEST(MenuExtensionsTest, CheckedItemsReadAndWrite)
{
    auto menu = menuOf({ { "A", off }, { "B", on }, { "C", on } });
    // The first item in the on state is at index 1, and checkedItems lists the titles of every
    // item that is on.
    EXPECT_EQ(QRVKUtils::firstCheckedIndex(*menu), 1);
    EXPECT_EQ(QRVKUtils::checkedItems(*menu), (std::vector<std::string> { "B", "C" }));
    // The cases run in order on the same menu. Setting an index turns that item on and every other
    // item off. An out-of-range index, such as 5 or -1, leaves every item off.
    struct Case {
        int index;
        std::vector<long> expected;
    } cases[] = { { 2, { 0, 0, 1 } }, { 5, { 0, 0, 0 } }, { -1, { 0, 0, 0 } }, { 0, { 1, 0, 0 } } };
    for (auto& c : cases) {
        QRVKUtils::setFirstCheckedIndex(*menu, c.index);
        EXPECT_EQ(states(*menu), c.expected) << c.index;
    }
    // The mixed state does not count as checked.
    menu->itemAtIndex(0)->setState(ControlStateValue::mixed);
    EXPECT_EQ(QRVKUtils::firstCheckedIndex(*menu), -1);
    // An empty menu has no checked item.
    EXPECT_EQ(QRVKUtils::firstCheckedIndex(*Menu::make()), -1);

    // Items are matched by title, so both "A" items are checked. The unknown "X" is ignored, and
    // "B" is turned off because it is not in the list.
    auto twice = menuOf({ { "A", off }, { "B", on }, { "A", off } });
    QRVKUtils::setCheckedItems(*twice, { "A", "X" });
    EXPECT_EQ(states(*twice), (std::vector<long> { 1, 0, 1 }));
    QRVKUtils::checkNone(*twice);
    EXPECT_EQ(states(*twice), (std::vector<long> { 0, 0, 0 }));
}

TEST(MenuExtensionsTest, CopyItemsAppendsCopiesAndKeepsTheSource)
{
    auto source = menuOf({ { "A", on }, { "B", off } });
    auto target = menuOf({ { "T", off } });
    // Copies are appended after the target's existing item, and the source keeps its own items.
    QRVKUtils::copyItems(*source, *target);
    EXPECT_EQ(source->numberOfItems(), 2);
    ASSERT_EQ(target->numberOfItems(), 3);
    EXPECT_EQ(target->itemAtIndex(1)->title(), "A");
    EXPECT_EQ(target->itemAtIndex(1)->state(), on);
    // The copied item keeps its title and state but is a different object from the source item.
    EXPECT_NE(target->itemAtIndex(1), source->itemAtIndex(0));
}

TEST(MenuExtensionsTest, ContextMenuBeneathAViewKeepsTheCallersEnabledStates)
{
    // A window is needed so the mouse event can carry a window number.
    auto app = Application::shared();
    auto window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
    auto view = std::make_shared<View>(Rect(0, 0, 300, 200));
    window->setContentView(view);
    auto menu = Menu::make();
    // The action "noOne:" has no target, so no responder would validate the item.
    auto item = QRVKUtils::makeMenuItem("Disabled", "noOne:", nullptr, "d", ModifierFlags::command);
    menu->addItem(item);
    std::vector<bool> shownEnabled;
    // The chooser records each entry's enabled flag and returns no choice, so nothing is
    // performed.
    test::SimulatedMenus menus;
    menus.choose([&](const std::vector<qt::MenuEntry>& entries, const qt::Bitmap&) {
        for (auto& entry : entries)
            shownEnabled.push_back(entry.enabled);
        return std::optional<qt::MenuPath>();
    });
    auto click = Event::mouseEvent(EventType::leftMouseDown, { 10, 10 }, {}, Event::uptime(), window->windowNumber());
    QRVKUtils::popUpContextMenuBeneath(menu, *click, *view);
    // Validation would have disabled an item nobody handles; automatic enabling is off for good.
    EXPECT_EQ(shownEnabled, std::vector<bool> { true });
    // The helper leaves automatic enabling switched off after showing the menu, and the item keeps
    // its key modifier.
    EXPECT_FALSE(menu->autoenablesItems());
    EXPECT_EQ(item->keyEquivalentModifierMask(), ModifierFlags::command);
    window->close();
}

namespace {

// The data source's row count can be changed per case.
class Count : public TableViewDataSource {
public:
    int count = 5;
    int numberOfRowsInTableView(TableView&) override { return count; }
};

// Multiple selection is allowed so that extending can keep two rows. Rows are hidden before the
// selection is made, and a negative selected value leaves nothing selected.
struct TableFixture {
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 200, 130));
    std::shared_ptr<Count> rows = std::make_shared<Count>();
    TableFixture(int count, IndexSet hidden, int selected)
    {
        rows->count = count;
        table->setAllowsMultipleSelection(true);
        table->setDataSource(rows);
        table->hideRowsAtIndexes(hidden);
        if (selected >= 0)
            table->selectRowIndexes(IndexSet::single(selected), false);
    }
};

} // namespace

TEST(SelectionExtensionsTest, RowSteppingSkipsHiddenRows)
{
    // An expected value of -1 means the step must throw an Error with code 1 and the given
    // message. For example, with row 1 selected and row 2 hidden, the next row is 3.
    struct Case {
        const char* name;
        int count;
        IndexSet hidden;
        int selected;
        bool next;
        int expected; // -1: fails
        const char* error;
    } cases[] = {
        { "next past a hidden row", 5, { 2 }, 1, true, 3, "" },
        { "every later row hidden", 5, { 3, 4 }, 2, true, -1, "This is the last row" },
        { "last row selected", 5, {}, 4, true, -1, "This is the last row" },
        { "nothing selected", 5, {}, -1, true, 0, "" },
        { "empty table", 0, {}, -1, true, -1, "This is the last row" },
        { "previous past hidden rows", 5, { 1, 2 }, 3, false, 0, "" },
        { "previous of nothing", 5, {}, -1, false, -1, "This is the first row" },
        { "previous of the first", 5, {}, 0, false, -1, "This is the first row" },
        { "every earlier row hidden", 5, { 0, 1 }, 2, false, -1, "This is the first row" },
    };
    for (auto& c : cases) {
        TableFixture fixture(c.count, c.hidden, c.selected);
        const IndexSet before = fixture.table->selectedRowIndexes();
        // On success only the selected row is compared. On failure the selection must be exactly
        // what it was before the step.
        try {
            if (c.next)
                QRVKUtils::selectNextRow(*fixture.table, false);
            else
                QRVKUtils::selectPreviousRow(*fixture.table, false);
            EXPECT_EQ(fixture.table->selectedRow(), c.expected) << c.name;
        } catch (const Error& error) {
            EXPECT_EQ(c.expected, -1) << c.name;
            EXPECT_EQ(error.localizedDescription(), c.error) << c.name;
            EXPECT_EQ(error.code(), 1);
            EXPECT_EQ(fixture.table->selectedRowIndexes(), before) << c.name;
        }
    }
}

TEST(SelectionExtensionsTest, ExtendingKeepsTheSelectionAndShowsTheNewRow)
{
    // The scroll view is shorter than the table, so row 3 starts out of view.
    auto scrollView = std::make_shared<ScrollView>(Rect(0, 0, 200, 52));
    TableFixture fixture(5, {}, 2);
    scrollView->setDocumentView(fixture.table);
    // Extending keeps row 2 and adds row 3, and the view scrolls until row 3's bottom meets the
    // visible bottom.
    QRVKUtils::selectNextRow(*fixture.table, true);
    EXPECT_EQ(fixture.table->selectedRowIndexes(), (IndexSet { 2, 3 }));
    EXPECT_EQ(scrollView->documentVisibleRect().maxY(), fixture.table->rectOfRow(3).maxY());
}

TEST(SelectionExtensionsTest, BrowserRowSteppingInTheSelectedColumn)
{
    // A nullopt count means the delegate gives none, so the browser's own three items in column 1
    // bound the step. A count of 2 stops stepping at row 1.
    class Rows : public BrowserDelegate {
    public:
        std::optional<int> count;
        std::optional<int> numberOfRowsInColumn(Browser&, int) override { return count; }
    };
    enum Step { next, previous, none };
    struct Case {
        const char* name;
        std::optional<int> delegateRows; // rows the delegate counts in every column
        int selectedColumn, selectedRow; // -1: nothing selected
        Step step;
        int column, row; // the selection afterwards (-1: none)
    } cases[] = {
        { "next in the selected column", std::nullopt, 1, 0, next, 1, 1 },
        { "next stops at the last item", std::nullopt, 1, 2, next, 1, 2 },
        { "next stops at the delegate's last row", 2, 1, 1, next, 1, 1 },
        { "next with nothing selected starts at row 0", std::nullopt, -1, -1, next, 0, 0 },
        { "previous", std::nullopt, 1, 2, previous, 1, 1 },
        { "previous stops at row 0", std::nullopt, 1, 0, previous, 1, 0 },
        { "previous with nothing selected selects row 0", std::nullopt, -1, -1, previous, 0, 0 },
        { "none clears every column", std::nullopt, 1, 1, none, -1, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Browser browser;
        auto rows = std::make_shared<Rows>();
        browser.setDelegate(rows);
        browser.setItemsInColumn(0, { "Library", "Projects" });
        browser.setItemsInColumn(1, { "one", "two", "three" });
        // Row 0 of column 0 is selected first so that column 1 can be selected beneath it.
        if (c.selectedColumn >= 0) {
            browser.selectRow(0, 0);
            browser.selectRow(c.selectedRow, c.selectedColumn);
        }
        // The delegate count is set after the setup, so the selection setup itself is not limited
        // by it.
        rows->count = c.delegateRows;
        switch (c.step) {
        case next:
            QRVKUtils::selectNextRow(browser, false);
            break;
        case previous:
            QRVKUtils::selectPreviousRow(browser, false);
            break;
        case none:
            QRVKUtils::selectNone(browser);
            break;
        }
        EXPECT_EQ(browser.selectedColumn(), c.column);
        EXPECT_EQ(browser.selectedRowInColumn(c.column), c.row);
    }
}

TEST(SelectionExtensionsTest, ToggleButtonTypes)
{
    // Among raw values 0 to 9, only 1, 2, 3 and 6 count as toggles.
    for (int raw = 0; raw <= 9; ++raw)
        EXPECT_EQ(QRVKUtils::isToggle(ButtonType(raw)), raw == 1 || raw == 2 || raw == 3 || raw == 6) << raw;
}

namespace {

// A flipped view puts y = 0 at the top, which the expected scroll positions assume.
class Flipped : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

} // namespace

// The cases run in order, each starting where the previous one left the 100×100 view over a
// 400×1000 document. A duration of 0 moves at once. "just below" scrolls the least amount: y = 100
// + 10 - 100 = 10. Centring puts the rectangle's centre mid-view, for example 205 - 50 = 155 and
// 505 - 50 = 455. A 100×100 rectangle at 200,500 overlaps that view, so centerIfOutOfView leaves
// it alone. The result reports whether the view moved.
TEST(SelectionExtensionsTest, ClipViewScrollsToRectangles)
{
    using QRVKUtils::ScrollToBehavior;
    auto scrollView = std::make_shared<ScrollView>(Rect(0, 0, 100, 100));
    auto document = std::make_shared<Flipped>(Rect(0, 0, 400, 1000));
    scrollView->setDocumentView(document);
    auto clip = scrollView->contentView();
    auto at = [&] { return clip->bounds().origin; };
    struct Case {
        const char* name;
        Rect rect;
        ScrollToBehavior behavior;
        bool moved;
        Point position;
    } cases[] = {
        { "already visible", { 10, 10, 20, 20 }, ScrollToBehavior::visible, false, { 0, 0 } },
        { "just below", { 0, 100, 10, 10 }, ScrollToBehavior::visible, true, { 0, 10 } },
        { "back to the origin floors at the minimum", { 0, 0, 10, 10 }, ScrollToBehavior::visible, true, { 0, 0 } },
        { "centre when out of view", { 200, 500, 10, 10 }, ScrollToBehavior::centerIfOutOfView, true, { 155, 455 } },
        { "centre visible: no move", { 200, 500, 100, 100 }, ScrollToBehavior::centerIfOutOfView, false, { 155, 455 } },
        { "centre always", { 200, 500, 100, 100 }, ScrollToBehavior::centerAlways, true, { 200, 500 } },
        { "centre always, already there", { 200, 500, 100, 100 }, ScrollToBehavior::centerAlways, false, { 200, 500 } },
    };
    for (auto& c : cases) {
        EXPECT_EQ(QRVKUtils::scrollTo(*clip, c.rect, c.behavior, 0), c.moved) << c.name;
        EXPECT_EQ(at(), c.position) << c.name;
    }
    // A document smaller than the view stays at its minimum.
    document->setFrameSize({ 50, 50 });
    QRVKUtils::scrollTo(*clip, { 0, 0, 10, 10 }, ScrollToBehavior::visible, 0);
    EXPECT_EQ(at(), Point(0, 0));
    // Without a scroll view nothing moves.
    ClipView loose(Rect(0, 0, 10, 10));
    EXPECT_FALSE(QRVKUtils::scrollTo(loose, { 0, 50, 1, 1 }, ScrollToBehavior::centerAlways, 0));
    EXPECT_EQ(QRVKUtils::scrollToAnimationDuration(), 0.3);
}

TEST(SelectionExtensionsTest, ClipViewScrollsOverTheDurationWithTheScrollerFollowing)
{
    using QRVKUtils::ScrollToBehavior;
    Application::shared();
    auto scrollView = std::make_shared<ScrollView>(Rect(0, 0, 100, 100));
    scrollView->setHasVerticalScroller(true);
    auto document = std::make_shared<Flipped>(Rect(0, 0, 100, 1000));
    scrollView->setDocumentView(document);
    auto clip = scrollView->contentView();
    // The shared clock is replaced by a manual one so time advances only when the test sets it,
    // and it is restored at the end.
    const auto saved = AnimationClock::shared();
    auto clock = std::make_shared<ManualAnimationClock>();
    clock->setNow(5);
    AnimationClock::setShared(clock);

    const Size shown = clip->documentVisibleRect().size;
    // centerAlways targets the rectangle's centre (5, 805) minus half the visible size.
    const Point target { 5 - shown.width / 2, 805 - shown.height / 2 };
    EXPECT_TRUE(QRVKUtils::scrollTo(*clip, { 0, 800, 10, 10 }, ScrollToBehavior::centerAlways, 0.3));
    // With a duration of 0.3 the origin does not change until time passes.
    EXPECT_EQ(clip->bounds().origin, Point(0, 0)) << "no jump";
    // 5.15 is half-way through the animation, so the origin must have moved but not yet reached
    // the target.
    clock->setNow(5.15);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return clip->bounds().origin.y > 0; }));
    EXPECT_LT(clip->bounds().origin.y, target.y);
    // The scroller must follow the animation, sitting strictly between its ends half-way through.
    const double halfway = scrollView->verticalScroller()->doubleValue();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    // 5.4 is past the end, so the animation finishes exactly on the target.
    clock->setNow(5.4);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !clip->isAnimatingScroll(); }));
    EXPECT_EQ(clip->bounds().origin, target);
    EXPECT_GT(scrollView->verticalScroller()->doubleValue(), halfway);
    AnimationClock::setShared(saved);
}

TEST(ScreenExtensionsTest, ClampFitsRectanglesIntoTheVisibleFrame)
{
    // The first case keeps the origin and shrinks the size to the room left: 1440 - 100 = 1340 by
    // 900 - 100 = 800. The second and third cases move a window that overflows the right edge, or
    // starts left of the frame, to x = 0. The last case cuts the height to 900 - 850 = 50.
    struct Case {
        Rect visible;
        Rect window;
        Rect expected;
    } cases[] = {
        { { 0, 0, 1440, 900 }, { 100, 100, 2000, 1000 }, { 100, 100, 1340, 800 } },
        { { 0, 0, 1440, 900 }, { 1430, 100, 400, 300 }, { 0, 100, 400, 300 } },
        { { 0, 0, 1440, 900 }, { -50, 20, 300, 200 }, { 0, 20, 300, 200 } },
        // A screen to the right of the primary one: the room is measured to its right edge.
        { { 1440, 0, 1920, 1080 }, { 2000, 100, 800, 600 }, { 2000, 100, 800, 600 } },
        // A dock along the bottom.
        { { 0, 80, 1440, 820 }, { 100, 850, 300, 200 }, { 100, 850, 300, 50 } },
    };
    for (auto& c : cases) {
        Screen screen("test", c.visible, c.visible, 1);
        EXPECT_EQ(QRVKUtils::clamp(screen, c.window), c.expected) << c.window.minX() << ", " << c.window.minY();
    }
}

TEST(ScreenExtensionsTest, DescriptionAndLookup)
{
    auto screens = Screen::screens();
    ASSERT_FALSE(screens.empty());
    auto main = Screen::main();
    // The description starts with the name, a fixed main-screen marker and the frame, and it also
    // includes the refresh rate and interval.
    const std::string text = QRVKUtils::readableDescription(*main);
    EXPECT_EQ(text.rfind(main->localizedName() + " (Main \xF0\x9F\x96\xA5), frame: (", 0), 0u) << text;
    EXPECT_NE(text.find(" hz, Interval: "), std::string::npos);
    // A screen that is not the main one has no marker, and its frame prints with one decimal per
    // value.
    Screen other("elsewhere", { 5000, 0, 10, 10 }, { 5000, 0, 10, 10 }, 1);
    EXPECT_EQ(QRVKUtils::readableDescription(other).rfind("elsewhere, frame: (5000.0, 0.0, 10.0, 10.0)", 0), 0u);
    // The menu bar screen is the first of the screens.
    EXPECT_EQ(QRVKUtils::menubarScreen()->localizedName(), screens.front()->localizedName());
    EXPECT_FALSE(QRVKUtils::screenAt({ -100000, -100000 }));
    const Rect visible = screens.front()->visibleFrame();
    // The visible frame's origin lies inside a screen, and a far-off point lies inside none.
    EXPECT_TRUE(QRVKUtils::screenAt(visible.origin));
    // The maximum edges are outside.
    auto beyond = QRVKUtils::screenAt({ visible.maxX(), visible.maxY() });
    EXPECT_TRUE(!beyond || !(*beyond == *screens.front()));
}

namespace {

// Six top-level items "A".."F"; "C" and "F" have two children each, "C1" has one.
class Tree : public OutlineViewDataSource, public OutlineViewDelegate {
public:
    // Names are recorded in the order the outline view sends its notifications.
    std::vector<std::string> expanded;
    std::vector<std::string> collapsed;

    // Every item is a shared string, so its name is read by casting the pointer back.
    static const std::string& name(const OutlineItem& item) { return *std::static_pointer_cast<std::string>(item); }
    int numberOfChildrenOfItem(OutlineView&, const OutlineItem& item) override
    {
        return static_cast<int>(childrenOf(item).size());
    }
    OutlineItem child(OutlineView&, int index, const OutlineItem& item) override
    {
        return childrenOf(item)[static_cast<std::size_t>(index)];
    }
    bool isItemExpandable(OutlineView&, const OutlineItem& item) override { return !childrenOf(item).empty(); }
    void itemDidExpand(OutlineView&, const OutlineItem& item) override { expanded.push_back(name(item)); }
    void itemDidCollapse(OutlineView&, const OutlineItem& item) override { collapsed.push_back(name(item)); }

private:
    // Children are made once per parent and cached, so each call returns the same item pointers.
    // The outline view needs stable items to track expansion and selection. A null item stands for
    // the root, with key "".
    std::vector<OutlineItem> childrenOf(const OutlineItem& item)
    {
        const std::string key = item ? name(item) : "";
        auto& list = m_children[key];
        if (list.empty()) {
            std::vector<std::string> names;
            if (key.empty())
                names = { "A", "B", "C", "D", "E", "F" };
            else if (key == "C" || key == "F")
                names = { key + "1", key + "2" };
            else if (key == "C1")
                names = { "C1a" };
            for (auto& n : names)
                list.push_back(std::make_shared<std::string>(n));
        }
        return list;
    }
    // The cache of children, keyed by parent name, with "" as the root.
    std::map<std::string, std::vector<OutlineItem>> m_children;
};

// Each row is shown as its name followed by its level; for example "C11" is C1 at level 1.
std::vector<std::string> shownRows(OutlineView& outline)
{
    std::vector<std::string> names;
    for (int row = 0; row < outline.numberOfRows(); ++row)
        names.push_back(Tree::name(outline.itemAtRow(row)) + std::to_string(outline.levelForRow(row)));
    return names;
}

} // namespace

TEST(SelectionExtensionsTest, SelectedOutlineRowsExpandAndCollapseFromTheBottomUp)
{
    auto outline = std::make_shared<OutlineView>(Rect(0, 0, 200, 300));
    auto tree = std::make_shared<Tree>();
    outline->setAllowsMultipleSelection(true);
    outline->setOutlineDataSource(tree);
    outline->setOutlineDelegate(tree);
    // Rows 2 and 5 are items C and F.
    outline->selectRowIndexes({ 2, 5 }, false);

    // Expansion runs bottom-up, F before C, so opening an item never shifts the row of a selected
    // item not yet handled. The selection follows C and F to rows 2 and 7.
    QRVKUtils::expandSelectedRows(*outline, false);
    EXPECT_EQ(tree->expanded, (std::vector<std::string> { "F", "C" }));
    EXPECT_EQ(shownRows(*outline),
        (std::vector<std::string> { "A0", "B0", "C0", "C11", "C21", "D0", "E0", "F0", "F11", "F21" }));
    // The selected items stay selected where their rows moved.
    EXPECT_EQ(outline->selectedRowIndexes(), (IndexSet { 2, 7 }));

    // Collapsing also runs bottom-up and returns C and F to rows 2 and 5.
    QRVKUtils::collapseSelectedRows(*outline, false);
    EXPECT_EQ(tree->collapsed, (std::vector<std::string> { "F", "C" }));
    EXPECT_EQ(outline->numberOfRows(), 6);
    EXPECT_EQ(outline->selectedRowIndexes(), (IndexSet { 2, 5 }));

    // With the children flag, descendants open and close too.
    outline->selectRowIndexes(IndexSet::single(2), false);
    // With children, C opens C1 and C2, and C1 opens C1a: 6 + 2 + 1 = 9 rows.
    QRVKUtils::expandSelectedRows(*outline, true);
    EXPECT_EQ(outline->numberOfRows(), 9);
    EXPECT_EQ(outline->levelForRow(4), 2); // C1a
    // Collapsing with children closes C1 as well, so re-expanding C alone shows 6 + 2 = 8 rows.
    QRVKUtils::collapseSelectedRows(*outline, true);
    outline->expandItem(outline->itemAtRow(2));
    EXPECT_EQ(outline->numberOfRows(), 8); // C1 closed with its parent
}
