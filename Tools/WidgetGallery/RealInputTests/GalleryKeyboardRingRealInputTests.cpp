// Where the keyboard goes shows at once on the screen, as the keys move it: the first stop of a list
// popover opened by a key ringed whole, the ring following its view when the list lays itself out again.
#include "GalleryKeyboardTest.hpp"

#include "VURIV/Buttons/GradientButton/StringValueButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"

#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
namespace real = platform::test::real;

// The "with options" list, its rows short of the clear and select-all buttons under them, opened by
// Space in the dark look and in the light one: each row shows whole with its title,
// the first row ringed; Down rings the second, and once Space switches it on and the list lays itself
// out again, the ring is still round it.
TEST_F(GalleryKeyboardTest, AListPopoverOpenedByAKeyShowsItsRowsWholeAndItsRingFollowsThem)
{
    for (const bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ASSERT_NO_FATAL_FAILURE(show("popups", dark));
        auto list = gallery->widgetAs<VURIV::MultipleSelectViewPopUpButton>("multipleSelectOptions");
        ASSERT_TRUE(list);
        auto controller = list->controller();
        const auto rows = list->buttons();
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_TRUE(tabTo("multipleSelectOptions"));
        real::key("space");
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return controller->isShown(); }));
        auto popoverWindow = controller->popoverWindow();
        ASSERT_TRUE(popoverWindow && real::waitForWindow(*popoverWindow));
        ASSERT_TRUE(real::settle());

        for (const auto& row : rows) {
            SCOPED_TRACE(row->title());
            EXPECT_EQ(row->visibleRect(), row->bounds()) << "the row shows in part";
            EXPECT_GT(real::inkInside(*row).ink, 20) << "no title on the screen";
        }
        EXPECT_EQ(popoverWindow->firstResponder(), rows[0]);
        EXPECT_EQ(real::focusRingGaps(*rows[0]), "") << "opened";

        real::key("Down");
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(popoverWindow->firstResponder(), rows[1]);
        EXPECT_EQ(real::focusRingGaps(*rows[1]), "") << "after Down";
        real::key("space");
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return rows[1]->state() == ControlStateValue::on; }));
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(popoverWindow->firstResponder(), rows[1]);
        EXPECT_EQ(real::focusRingGaps(*rows[1]), "") << "after Space laid the list out again";

        real::key("Escape");
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return !controller->isShown(); }));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*gallery->window()); }, 5));
    }
}
