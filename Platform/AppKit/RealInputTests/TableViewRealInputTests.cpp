// A table clicked and keyed with real input on a real X server, enabled and disabled.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/TableColumn.hpp"
#include "Platform/AppKit/TableView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

using namespace platform;
namespace real = platform::test::real;

namespace {

// Only the row count is supplied. With four rows, index 3 is the last, so the final Down key in
// the test lands on a row that exists.
class FourRows : public TableViewDataSource {
public:
    int numberOfRowsInTableView(TableView&) override { return 4; }
};

class TableViewRealInputTest : public ::testing::Test {
protected:
    // The table sits straight in the content view, with no scroll view, so a row's rectangle maps
    // straight to the screen. reloadData runs before showing so that rows 1 to 3 can be clicked at
    // once.
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        window = Window::make(Rect(100, 300, 300, 200), { StyleMask::titled });
        table = std::make_shared<TableView>(Rect(20, 20, 200, 150));
        table->addTableColumn(TableColumn::make("name"));
        table->setDataSource(rows);
        table->reloadData();
        window->contentView()->addSubview(table);
        ASSERT_TRUE(real::showAndFocus(*window));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    // The screen point at the middle of row index, taken from rectOfRow in the table's own
    // coordinates.
    real::ScreenPoint row(int index) const
    {
        const Rect rect = table->rectOfRow(index);
        return real::screenPoint(*table, { rect.midX(), rect.midY() });
    }

    std::shared_ptr<FourRows> rows = std::make_shared<FourRows>();
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
};

} // namespace

TEST_F(TableViewRealInputTest, ADisabledTableTakesNoClicksOrKeysAndAnEnabledOneDoes)
{
    real::click(row(1));
    ASSERT_TRUE(real::settle());
    ASSERT_EQ(table->selectedRow(), 1);
    ASSERT_EQ(window->firstResponder(), table);

    // Both the click and the Down key are sent before a single settle. The selection stays on row
    // 1, and the table also stops being first responder once disabled.
    table->setEnabled(false);
    real::click(row(3));
    real::key("Down");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_NE(window->firstResponder(), table);

    // Once re-enabled, a click selects again, and Down moves from 2 to 3.
    table->setEnabled(true);
    real::click(row(2));
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(table->selectedRow(), 2);
    real::key("Down");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(table->selectedRow(), 3);
}
