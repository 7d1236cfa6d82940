// Where the keyboard goes shows at once on the screen, as the keys move it: the first stop of a list
// popover, a sheet or a dialog opened by a key ringed whole, the ring following its view when the list lays itself
// out again.
#include "GalleryKeyboardTest.hpp"

#include "VURIV/Buttons/GradientButton/StringValueButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"

#include "Platform/AppKit/Button.hpp"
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
        std::shared_ptr<Window> popoverWindow;
        ASSERT_TRUE(openBySpace(*controller, popoverWindow));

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

// A sheet opened by a click rings nothing; opened by a key it rings where its keys go, as the popovers
// do, whole and at once: the button that Return answers, so that Return still gives the sheet's
// default answer, and Tab goes on from there.
TEST_F(GalleryKeyboardTest, ASheetOpenedByAKeyRingsWhereItsKeysGo)
{
    struct Case {
        const char* opener;
        const char* onReturn; // the line the default answer brings
    };
    for (const auto& c : { Case { "showResponseOptions", "responseOptions 1" }, Case { "showError", "error 1" },
             Case { "showAlert", "alert 1000" } }) {
        SCOPED_TRACE(c.opener);
        ASSERT_NO_FATAL_FAILURE(show("dialogs"));
        auto window = gallery->window();
        ASSERT_TRUE(openTheSheetOf(*gallery->widget(c.opener)));
        ASSERT_TRUE(real::settle());
        EXPECT_FALSE(window->attachedSheet()->focusRingView()) << "a clicked sheet rang a stop";
        ASSERT_TRUE(answerTheSheet("Escape"));

        for (const char* answer : { "Return", "Escape" }) {
            SCOPED_TRACE(answer);
            ASSERT_TRUE(tabTo(c.opener));
            real::key("space");
            ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->attachedSheet() != nullptr; }));
            auto sheet = window->attachedSheet();
            ASSERT_TRUE(real::waitForWindow(*sheet));
            ASSERT_TRUE(real::settle());
            ASSERT_GE(sheet->keyViewLoop().size(), 2u);
            const auto ringed = sheet->focusRingView();
            ASSERT_TRUE(ringed) << "the sheet opened with nothing ringed";
            EXPECT_EQ(sheet->firstResponder(), ringed);
            EXPECT_EQ(real::focusRingGaps(*ringed), "");
            const auto before = gallery->log().lines().size();
            if (std::string(answer) == "Escape") {
                real::key("Tab");
                ASSERT_TRUE(real::settle());
                EXPECT_NE(sheet->focusRingView(), ringed) << "Tab did not go on from the ringed stop";
            }
            real::key(answer);
            ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->attachedSheet() == nullptr; }));
            if (std::string(answer) == "Return")
                EXPECT_TRUE(reportedSince(before, c.onReturn)) << ::testing::PrintToString(gallery->log().lines());
        }
    }
}

// The confirmation, modal for the application, opened by a click rings nothing; opened by a key it
// rings where its keys go, as a sheet does: the button that Return answers, whole and at once, so
// that Return still gives its answer.
TEST_F(GalleryKeyboardTest, AModalDialogOpenedByAKeyRingsWhereItsKeysGo)
{
    ASSERT_NO_FATAL_FAILURE(show("dialogs"));
    auto opener = gallery->widget("showConfirm");
    ASSERT_TRUE(opener);
    struct Case {
        bool byKey; // else by a click
        const char* answer;
        const char* reported;
    };
    for (const auto& c : { Case { false, "Escape", "confirm 0" }, Case { true, "Return", "confirm 1" } }) {
        SCOPED_TRACE(c.byKey ? "Space" : "a click");
        // Read inside the dialog's loop, which the click or key that opened it runs.
        std::shared_ptr<View> ringed;
        std::string ringGaps;
        bool ringedHasTheKeyboard = false;
        whenTheModalWindowShows([&](Window& modal) {
            if (!real::settle())
                return;
            ringed = modal.focusRingView();
            if (ringed) {
                ringGaps = real::focusRingGaps(*ringed);
                ringedHasTheKeyboard = modal.firstResponder() == ringed;
            }
            real::key(c.answer);
        });
        const auto before = gallery->log().lines().size();
        if (c.byKey) {
            ASSERT_TRUE(tabTo("showConfirm"));
            real::key("space");
        } else {
            real::click(real::screenPoint(*opener));
        }
        ASSERT_TRUE(reportedSince(before, c.reported)) << ::testing::PrintToString(gallery->log().lines());
        if (!c.byKey) {
            EXPECT_FALSE(ringed) << "a clicked dialog rang a stop";
            continue;
        }
        ASSERT_TRUE(ringed) << "the dialog opened with nothing ringed";
        auto button = std::dynamic_pointer_cast<Button>(ringed);
        EXPECT_EQ(button ? button->title() : "", "Yes");
        EXPECT_TRUE(ringedHasTheKeyboard);
        EXPECT_EQ(ringGaps, "");
    }
}
