// A table under real clicks and wheel notches: a click on a row's selectable label selects the row,
// an editor shown over a label follows it when the table scrolls, and a notch scrolls the
// desktop's number of lines.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ClipView.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TableCellView.hpp"
#include "Platform/AppKit/TableColumn.hpp"
#include "Platform/AppKit/TableView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace platform;
namespace real = platform::test::real;

namespace {

// Rows whose cell holds one selectable, non-editable label across the cell, as image cells do.
class LabelRows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInTableView(TableView&) override { return 200; }
    std::shared_ptr<View> viewForTableColumn(TableView&, TableColumn*, int row) override
    {
        auto cell = std::make_shared<TableCellView>(Rect(0, 0, 260, 24));
        auto label = std::make_shared<TextField>(Rect(4, 4, 240, 16));
        label->setBezeled(false);
        label->setDrawsBackground(false);
        label->setEditable(false);
        label->setSelectable(true);
        label->setStringValue("Sample " + std::to_string(row));
        cell->addSubview(label);
        cell->setTextField(label);
        return cell;
    }
};

class TableRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        window = Window::make(Rect(140, 260, 300, 240), { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 240)));
        scrollView = std::make_shared<ScrollView>(Rect(0, 0, 300, 240));
        scrollView->setHasVerticalScroller(true);
        window->contentView()->addSubview(scrollView);
        table = std::make_shared<TableView>();
        auto column = TableColumn::make("name");
        column->setWidth(270);
        table->addTableColumn(column);
        rows = std::make_shared<LabelRows>();
        table->setDelegate(rows);
        table->setDataSource(rows);
        scrollView->setDocumentView(table);
        ASSERT_TRUE(real::showAndFocus(*window));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    std::shared_ptr<TextField> label(int row) const
    {
        auto cell = std::dynamic_pointer_cast<TableCellView>(table->viewAtColumn(0, row, false));
        return cell ? cell->textField() : nullptr;
    }
    void clickLabel(int row)
    {
        auto field = label(row);
        ASSERT_TRUE(field);
        ASSERT_TRUE(real::clickAndSettle(*field));
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<TableView> table;
    std::shared_ptr<LabelRows> rows;
};

} // namespace

TEST_F(TableRealInputTest, AClickOnARowsSelectableLabelSelectsTheRowAndASecondOneReachesTheLabel)
{
    ASSERT_NO_FATAL_FAILURE(clickLabel(2));
    EXPECT_TRUE(table->isRowSelected(2));
    EXPECT_EQ(window->firstResponder(), table);
    EXPECT_EQ(label(2)->currentEditor(), nullptr);

    ASSERT_NO_FATAL_FAILURE(clickLabel(4));
    EXPECT_TRUE(table->isRowSelected(4));
    EXPECT_FALSE(table->isRowSelected(2));
    EXPECT_EQ(label(4)->currentEditor(), nullptr);

    // Its row selected, the label takes the click: its text can be selected.
    ASSERT_NO_FATAL_FAILURE(clickLabel(4));
    EXPECT_TRUE(table->isRowSelected(4));
    EXPECT_EQ(window->firstResponder(), label(4));
    EXPECT_NE(label(4)->currentEditor(), nullptr);
}

TEST_F(TableRealInputTest, AnEditorOverALabelFollowsItWhenTheTableScrolls)
{
    ASSERT_NO_FATAL_FAILURE(clickLabel(3));
    ASSERT_NO_FATAL_FAILURE(clickLabel(3));
    auto field = label(3);
    ASSERT_TRUE(field && field->currentEditor());
    auto placeOfField = [&] {
        return field->convertRectToView(field->textFieldCell().titleRectForBounds(field->bounds()), nullptr)
            .intersection(field->convertRectToView(field->visibleRect(), nullptr))
            .value_or(Rect());
    };
    // Within a point: the toolkit places widgets on whole pixels.
    auto editorOverField = [&] {
        auto shown = field->currentEditor()->nativeVisibleFrameInWindow();
        const Rect place = placeOfField();
        return shown && std::abs(shown->minX() - place.minX()) <= 1 && std::abs(shown->minY() - place.minY()) <= 1
            && std::abs(shown->width() - place.width()) <= 1 && std::abs(shown->height() - place.height()) <= 1;
    };
    ASSERT_TRUE(editorOverField());

    real::scroll(real::screenPoint(*scrollView), 1);
    ASSERT_TRUE(real::settle());
    ASSERT_GT(scrollView->documentVisibleRect().minY(), 0);
    ASSERT_EQ(window->firstResponder(), field);
    ASSERT_TRUE(field->currentEditor());
    // Drawn where the label is now (partly or wholly out of sight), never at its old place.
    ASSERT_TRUE(test::spinMainLoopUntil(editorOverField));
}

TEST_F(TableRealInputTest, FiveWheelNotchesScrollFifteenLines)
{
    const double before = scrollView->documentVisibleRect().minY();
    real::scroll(real::screenPoint(*scrollView), 5);
    ASSERT_TRUE(real::settle());
    // Three lines a notch, the toolkit's default that no desktop setting changes under Xvfb.
    EXPECT_DOUBLE_EQ(scrollView->documentVisibleRect().minY() - before, 5 * 3 * scrollView->verticalLineScroll());
}
