// The gallery's keyboard under a window manager (openbox), which focuses and raises a window on a click
// before it hands the click on, and gives the keyboard to a window of its choosing when one closes.
#include "GalleryWindowTest.hpp"

#include "VURIV/Controls/Sliders/RangeSlider.hpp"
#include "VURIV/Controls/Stepper/NumberFieldStepper.hpp"

#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/WindowManagerRun.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace platform;
namespace real = platform::test::real;

// After Tab has brought the keyboard to the range slider, whose ring goes round the knob its keys move,
// a click on another control that takes the keyboard takes it. Each click in the dark look and in the
// light one; who holds the keyboard is seen by what the next key does and what the gallery reports of
// it, and the range slider's ring is read from the screen.
TEST_F(GalleryWindowTest, UnderAWindowManagerAClickTakesTheKeyboardFromTheTabbedRangeSlider)
{
    std::optional<real::RunningWindowManager> manager;
    MUV_START_WINDOW_MANAGER(manager);
    struct Case {
        const char* clicked; // the widget
        const char* key;
        const char* reported; // the start of the line the key brings, from the clicked widget
    };
    const Case cases[] = {
        { "numberStepper", "Up", "numberStepper " },
        { "kitSlider", "Left", "kitSlider " },
        { "slider", "Right", "slider " },
        { "knob", "Down", "knob " },
    };
    for (const bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ASSERT_NO_FATAL_FAILURE(show("sliders", dark));
        auto window = gallery->window();
        auto range = gallery->widgetAs<VURIV::RangeSlider>("rangeSlider");
        ASSERT_TRUE(range);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.clicked);
            for (std::size_t step = 0; step <= window->keyViewLoop().size() && window->firstResponder() != range;
                 ++step) {
                real::key("Tab");
                ASSERT_TRUE(real::settle());
            }
            ASSERT_EQ(window->firstResponder(), range) << "Tab never reached the range slider";
            ASSERT_EQ(real::focusRingGaps(*range), "") << "no ring round the range slider's knob";
            const auto rangeValue = range->value();

            auto widget = gallery->widget(c.clicked);
            ASSERT_TRUE(widget);
            // The number field takes the keyboard in its text.
            auto number = std::dynamic_pointer_cast<VURIV::NumberFieldStepper>(widget);
            auto clicked = number ? std::static_pointer_cast<View>(number->textField()) : widget;
            ASSERT_TRUE(real::clickAndSettle(*clicked));
            auto holder = std::dynamic_pointer_cast<View>(window->firstResponder());
            EXPECT_TRUE(holder && (holder == widget || holder->isDescendantOf(widget.get())))
                << "the keyboard stayed with " << (holder == range ? "the range slider" : "another view");
            EXPECT_NE(real::focusRingGaps(*range), "") << "the range slider's knob kept its ring";

            const auto before = gallery->log().lines().size();
            real::key(c.key);
            ASSERT_TRUE(real::settle());
            const auto& lines = gallery->log().lines();
            const auto since = lines.begin() + std::ptrdiff_t(std::min(before, lines.size()));
            EXPECT_TRUE(
                std::any_of(since, lines.end(), [&](const auto& line) { return line.rfind(c.reported, 0) == 0; }))
                << c.key << ": " << ::testing::PrintToString(lines);
            EXPECT_EQ(range->value().lowerBound, rangeValue.lowerBound) << "the key moved the range slider";
            EXPECT_EQ(range->value().upperBound, rangeValue.upperBound) << "the key moved the range slider";
            if (number) {
                ASSERT_TRUE(number->textField()->currentEditor());
                EXPECT_TRUE(number->textField()->currentEditor()->hasKeyboardFocus());
            }
            // The next case starts with no keyboard anywhere in the window.
            window->makeFirstResponder(nullptr);
            ASSERT_TRUE(real::settle());
        }
    }
}

// The portable panel detached and docked back by its button from the keyboard: the keyboard stays on
// the button each way, in the panel's own window and back in the gallery's with the panel, ringed
// there, so that Space docks the panel or detaches it again rather than the walk starting over.
TEST_F(GalleryWindowTest, UnderAWindowManagerAPanelDetachedAndDockedByKeysKeepsTheKeyboard)
{
    std::optional<real::RunningWindowManager> manager;
    MUV_START_WINDOW_MANAGER(manager);
    ASSERT_NO_FATAL_FAILURE(show("panels"));
    auto window = gallery->window();
    auto panel = gallery->widget("dockedPanel");
    auto button = gallery->widget("panelDetach");
    ASSERT_TRUE(panel && button);
    // Tab round `in` until the button has the keyboard.
    const auto tabToTheButton = [&](Window& in) {
        for (std::size_t step = 0; step <= in.keyViewLoop().size() && in.firstResponder() != button; ++step) {
            real::key("Tab");
            ASSERT_TRUE(real::settle());
        }
        ASSERT_TRUE(in.firstResponder() == button) << "Tab never reached the panel's button";
    };
    ASSERT_NO_FATAL_FAILURE(tabToTheButton(*window));
    real::key("space");
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->window() && panel->window() != window; }));
    auto own = panel->window();
    ASSERT_TRUE(real::waitForWindow(*own));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*own) && own->isKeyWindow(); }, 5));
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(own->firstResponder() == button) << "the keyboard did not go with the panel's button";
    EXPECT_EQ(real::focusRingGaps(*button), "") << "no ring round the panel's button in its own window";
    // Where it did not, Tab brings it, so that docking by keys is still tried.
    ASSERT_NO_FATAL_FAILURE(tabToTheButton(*own));

    real::key("space");
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->window() == window; }));
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*window); }, 5));
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(window->firstResponder() == button) << "the keyboard left the panel's button";
    EXPECT_EQ(real::focusRingGaps(*button), "") << "no ring round the panel's button";
    real::key("space");
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return panel->window() && panel->window() != window; }, 5))
        << "Space in the gallery's window did not detach the panel again";
    EXPECT_EQ(std::count(gallery->log().lines().begin(), gallery->log().lines().end(), "panel detached"), 2);
}
