/*
 * Checks a Browser's column selection, with a CountingDelegate that counts selection changes and
 * can supply a row count. Selecting in one column keeps the columns to its left and clears those
 * to its right. Rows or columns that do not exist are logged and change nothing.
 */
#include "Platform/AppKit/Browser.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class CountingDelegate : public BrowserDelegate {
public:
    // While empty, the browser counts a column's own items. Once set, an existing column reports
    // this many rows instead.
    std::optional<int> rows;
    // Counts selectionDidChange calls; each selection that takes effect adds one.
    int changes = 0;
    std::optional<int> numberOfRowsInColumn(Browser&, int) override { return rows; }
    void selectionDidChange(Browser&) override { ++changes; }
};

} // namespace

TEST(BrowserTest, SelectingInAColumnClearsTheColumnsToItsRight)
{
    Browser browser;
    auto delegate = std::make_shared<CountingDelegate>();
    browser.setDelegate(delegate);
    browser.setItemsInColumn(0, { "Music", "Movies", "Sounds" });
    browser.setItemsInColumn(1, { "Drums", "Bass" });
    browser.setItemsInColumn(2, { "Kick" });
    EXPECT_EQ(browser.selectedColumn(), -1);

    browser.selectRow(1, 0);
    // Column 1 is skipped: selecting in column 2 leaves column 1 with no selected row, while
    // column 0 keeps row 1.
    browser.selectRow(0, 2);
    EXPECT_EQ(browser.selectedColumn(), 2);
    EXPECT_EQ(browser.selectedRowInColumn(0), 1);
    EXPECT_EQ(browser.selectedRowInColumn(1), -1);

    browser.selectRow(1, 1);
    EXPECT_EQ(browser.selectedColumn(), 1);
    EXPECT_EQ(browser.selectedRowInColumn(0), 1);
    EXPECT_EQ(browser.selectedRowInColumn(2), -1);
    // Three selectRow calls that took effect, so three notifications.
    EXPECT_EQ(delegate->changes, 3);

    // Rows past the column's end are dropped from a set; loading a column clears it and removes the
    // columns after it.
    browser.selectRowIndexes({ 0, 2, 7 }, 0);
    EXPECT_EQ(browser.selectedRowIndexesInColumn(0), (IndexSet { 0, 2 }));
    EXPECT_EQ(browser.selectedColumn(), 0);
    browser.selectRow(0, 1);
    // Reloading column 1 drops column 2 and column 1's selection of row 0, so column 0 becomes the
    // selected column again.
    browser.setItemsInColumn(1, { "Strings" });
    EXPECT_EQ(browser.numberOfColumns(), 2);
    EXPECT_EQ(browser.selectedColumn(), 0);
    EXPECT_EQ(browser.itemsInColumn(1), std::vector<std::string> { "Strings" });
}

TEST(BrowserTest, RowsAndColumnsThatDoNotExistChangeNothing)
{
    test::LogCapture log;
    Browser browser;
    auto delegate = std::make_shared<CountingDelegate>();
    browser.setDelegate(delegate);
    browser.setItemsInColumn(0, { "a", "b" });
    browser.selectRow(1, 0);
    browser.selectRow(2, 0);
    browser.selectRow(-1, 0);
    browser.selectRow(0, 1);
    browser.selectRowIndexes({}, -1);
    browser.setItemsInColumn(3, { "far" });
    EXPECT_EQ(browser.selectedRowInColumn(0), 1);
    EXPECT_EQ(browser.numberOfColumns(), 1);
    // Of these six calls, only selectRow(1, 0) notified the delegate.
    EXPECT_EQ(delegate->changes, 1);
    EXPECT_TRUE(log.contains("No row 2 in column 0 to select"));
    EXPECT_TRUE(log.contains("No column 1 to select in"));

    // The delegate's count stands for the items when it gives one.
    delegate->rows = 5;
    EXPECT_EQ(browser.numberOfRowsInColumn(0), 5);
    browser.selectRow(4, 0);
    EXPECT_EQ(browser.selectedRowInColumn(0), 4);
    // Column 1 does not exist, so it has no rows whatever count the delegate gives.
    EXPECT_EQ(browser.numberOfRowsInColumn(1), 0);
}
