/*
 * Keyboard-style selection steps for tables and browsers, batch collapse and expand for outline
 * views, a button-type test, and clip-view scrolling with a shared default animation length. The
 * table steps compute a target row, move it past hidden rows, and throw made errors when no row is
 * left. Otherwise they select the row and scroll the new selection into view. scrollTo works out a
 * bounds origin and hands it to the clip view's animated move.
 */
#include "QRVKUtils/Extensions/AppKit/SelectionExtensions.hpp"

#include "Platform/AppKit/ScrollView.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

#include <algorithm>

namespace QRVKUtils {

void selectNextRow(platform::TableView& table, bool byExtendingSelection)
{
    const int selected = table.selectedRow();
    const int count = table.numberOfRows();
    // Nothing selected (−1) gives row 0; a selection on the last of 5 rows gives 4 again, which is
    // caught below.
    int target = std::min(selected + 1, count - 1);
    const auto& hidden = table.hiddenRowIndexes();
    if (!hidden.isEmpty() && hidden.contains(target)) {
        int visible = -1;
        // Searches forward from the target itself: selected 3 in 6 rows with row 4 hidden lands on
        // 5.
        for (int row = target; row < count; ++row)
            if (!hidden.contains(row)) {
                visible = row;
                break;
            }
        // Every row after the selection is hidden: there is no next row to show.
        if (visible < 0)
            throw makeError("This is the last row");
        target = visible;
    }
    // Catches a selection already on the last row, and an empty table, where target and selection
    // are both −1.
    if (selected >= target)
        throw makeError("This is the last row");
    table.selectRowIndexes(platform::IndexSet::single(target), byExtendingSelection);
    table.scrollRowToVisible(table.selectedRow());
}

void selectPreviousRow(platform::TableView& table, bool byExtendingSelection)
{
    const int selected = table.selectedRow();
    // Row 0 has nothing before it and −1 means no selection; both stop here.
    if (selected < 1)
        throw makeError("This is the first row");
    int target = selected - 1;
    const auto& hidden = table.hiddenRowIndexes();
    if (!hidden.isEmpty() && hidden.contains(target)) {
        int visible = -1;
        // Searches backward: selected 3 with row 2 hidden lands on 1, and rows 0 to 2 all hidden
        // throws.
        for (int row = target; row >= 0; --row)
            if (!hidden.contains(row)) {
                visible = row;
                break;
            }
        if (visible < 0)
            throw makeError("This is the first row");
        target = visible;
    }
    table.selectRowIndexes(platform::IndexSet::single(target), byExtendingSelection);
    table.scrollRowToVisible(table.selectedRow());
}

void scrollSelectedRowToVisible(platform::TableView& table)
{
    table.scrollRowToVisible(table.selectedRow());
}

void collapseSelectedRows(platform::OutlineView& outline, bool collapseChildren)
{
    // The indexes are copied before the loop, so changes the outline makes to its selection while
    // collapsing do not alter the rows visited.
    const platform::IndexSet rows = outline.selectedRowIndexes();
    rows.forEachReverse([&](int row) { outline.collapseItem(outline.itemAtRow(row), collapseChildren); });
}

void expandSelectedRows(platform::OutlineView& outline, bool expandChildren)
{
    const platform::IndexSet rows = outline.selectedRowIndexes();
    rows.forEachReverse([&](int row) { outline.expandItem(outline.itemAtRow(row), expandChildren); });
}

namespace {

    // With nothing selected the browser has no selected column; the first column is the one a
    // step starts in.
    int steppingColumn(const platform::Browser& browser)
    {
        return std::max(browser.selectedColumn(), 0);
    }

} // namespace

void selectNextRow(platform::Browser& browser, bool)
{
    // The browser counts the delegate's rows when it gives a number, else the column's items.
    const int column = steppingColumn(browser);
    // Example: row 2 of 5 steps to 3; row 4 stays at 4 and is selected again; an empty column
    // gives −1, which is skipped below.
    const int row = std::min(browser.selectedRowInColumn(column) + 1, browser.numberOfRowsInColumn(column) - 1);
    if (row >= 0)
        browser.selectRow(row, column);
}

void selectPreviousRow(platform::Browser& browser, bool)
{
    const int column = steppingColumn(browser);
    // Clamped at 0, so row 0 and nothing selected (−1) both select row 0.
    if (browser.numberOfRowsInColumn(column) > 0)
        browser.selectRow(std::max(browser.selectedRowInColumn(column) - 1, 0), column);
}

void selectNone(platform::Browser& browser)
{
    if (browser.numberOfColumns() > 0)
        browser.selectRowIndexes({}, 0);
}

bool isToggle(platform::ButtonType type)
{
    using platform::ButtonType;
    return type == ButtonType::pushOnPushOff || type == ButtonType::toggle || type == ButtonType::switch_
        || type == ButtonType::onOff;
}

namespace {
    double& animationDuration()
    {
        // One value shared by every caller, set to 0.3 on first use and changed only through the
        // setter.
        static double seconds = 0.3;
        return seconds;
    }
} // namespace

double scrollToAnimationDuration()
{
    return animationDuration();
}

void setScrollToAnimationDuration(double seconds)
{
    // Stored without a range check; it only takes effect where callers pass it to scrollTo.
    animationDuration() = seconds;
}

bool scrollTo(
    platform::ClipView& clipView, const platform::Rect& rect, ScrollToBehavior behavior, double animationDuration)
{
    auto scrollView = clipView.enclosingScrollView();
    if (!scrollView)
        return false;
    const platform::Rect shown = clipView.documentVisibleRect();
    const platform::Rect bounds = clipView.bounds();
    double x = 0;
    double y = 0;
    if (behavior == ScrollToBehavior::visible) {
        auto document = clipView.documentView();
        if (!document)
            return false;
        // Example: shown 100–300 and rect 250–350 give min 100, then 100 + 200 < 350 moves x to
        // 150, so the rectangle's right edge meets the shown edge.
        x = std::min(shown.minX(), rect.minX());
        if (x + shown.width() < rect.maxX())
            x = rect.maxX() - shown.width();
        y = std::min(shown.minY(), rect.minY());
        if (y + shown.height() < rect.maxY())
            y = rect.maxY() - shown.height();
        // The shown rectangle is in document coordinates; adding the bounds-minus-shown offset
        // turns x and y into a bounds origin.
        x += bounds.minX() - shown.minX();
        y += bounds.minY() - shown.minY();
        // Within the document; the lowest position is the document's own minimum.
        const platform::Rect area = document->bounds();
        // Example: a document 400 wide, shown 200 wide, caps x at 200.
        x = std::max(std::min(x, area.width() - shown.width()), area.minX());
        y = std::max(std::min(y, area.height() - shown.height()), area.minY());
    } else {
        const platform::Point centre { rect.midX(), rect.midY() };
        if (behavior == ScrollToBehavior::centerIfOutOfView && shown.contains(centre))
            return false;
        x = centre.x - shown.width() * 0.5;
        y = centre.y - shown.height() * 0.5;
    }
    if (platform::Point(x, y) == bounds.origin)
        return false;
    // The scroll view follows at every step of an animated move.
    clipView.animateBoundsOrigin({ x, y }, animationDuration);
    return true;
}

} // namespace QRVKUtils
