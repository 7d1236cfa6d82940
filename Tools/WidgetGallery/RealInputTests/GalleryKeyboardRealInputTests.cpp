// The gallery's controls used without the mouse, as a person on this desktop uses them: Tab reaches
// each control, Space clicks it and the arrow keys step it, with real key events through the X server,
// and its focus ring shows whole.
#include "GalleryKeyboardTest.hpp"

#include "WidgetGallery/Gallery.hpp"

#include "VURIV/Buttons/GradientButton/StringValueButton.hpp"
#include "VURIV/Controls/Knob/Knob.hpp"
#include "VURIV/Controls/PopUpButton/ActionViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"
#include "VURIV/Controls/PopUpButton/PopoverPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/RangeSlider.hpp"
#include "VURIV/Controls/Stepper/NumberFieldStepper.hpp"
#include "VURIV/Controls/TabView/SegmentedLayerTabController.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/SplitView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "Platform/Graphics/TextLayer.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

using namespace platform;
namespace real = platform::test::real;

// Each family's controls by keyboard alone: reached by Tab, then Space or an arrow key does what a
// click on it does, and the gallery reports it.
TEST_F(GalleryKeyboardTest, TabReachesEachControlAndItsKeysUseIt)
{
    struct Step {
        const char* widget;
        const char* key;
        const char* reported; // the start of the line it brings
    };
    struct Case {
        const char* family;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "buttons",
            {
                { "gradientOff", "space", "gradientOff 1" },
                { "gradientImage", "space", "gradientImage " },
                { "resettable", "space", "resettable 1" },
                { "checkboxOff", "space", "checkboxOff 1" },
                { "hyperlink", "space", "hyperlink " },
                { "grid", "space", "grid Bars" },
                { "imageButton", "space", "imageButton 1" },
                { "layerState", "space", "layerState 1" },
                { "panelSwitch", "space", "panelSwitch " },
                { "hudClose", "space", "hudClose close" },
                { "platformPush", "space", "platformPush " },
                { "switchOn", "space", "switchOn 0" },
            } },
        { "segmented",
            {
                { "dragSegments", "Left", "dragSegments click 0" },
                { "dragSegments", "space", "dragSegments click 0" },
                { "dragSegments", "End", "dragSegments click 2" },
                { "dragSegments", "Home", "dragSegments click 0" },
                { "segments", "Right", "segments 1" },
                { "segments", "End", "segments 2" },
                { "segments", "Home", "segments 0" },
                { "layerSegments", "Right", "layerSegments 1" },
                { "layerSegments", "End", "layerSegments 2" },
                { "layerSegments", "Home", "layerSegments 0" },
                { "tabs", "Right", "tabs Blue" },
                { "selector", "space", "selector " },
            } },
        { "sliders",
            {
                { "baseSlider", "Right", "baseSlider 67%" },
                { "muvSlider", "Up", "muvSlider " },
                { "rangeSlider", "Right", "rangeSlider " },
                { "knob", "Down", "knob 0.65" },
                { "stepper", "Up", "stepper " },
                { "numberStepper", "Up", "numberStepper 3.5" },
                { "kitSlider", "Left", "kitSlider " },
                { "slider", "Right", "slider 0.3" },
            } },
        { "views",
            {
                { "scrubber", "Right", "scrubber 56" },
                { "scrubber", "End", "scrubber 120" },
                { "scrubber", "Home", "scrubber 0" },
                { "selectionStrip", "space", "selection 40-120" },
                { "selectionStrip", "Right", "selection 50-130" },
                { "navigation", "Up", "navigation Library" },
                { "navigation", "Down", "navigation Tags" },
                { "navigation", "End", "navigation Recent" },
                { "navigation", "Home", "navigation Library" },
                { "navigation", "Page_Down", "navigation Recent" },
                { "navigation", "Page_Up", "navigation Library" },
                { "split", "Left", "split " },
            } },
        { "tables",
            {
                { "libraryTable", "Down", "libraryTable 3" },
                { "libraryTable", "Home", "libraryTable 0" },
                { "libraryTable", "End", "libraryTable 3" },
                { "libraryTable", "Page_Up", "libraryTable 0" },
                { "libraryTable", "Page_Down", "libraryTable 3" },
                { "kitTable", "End", "kitTable 3" },
            } },
        // Last: the action view's Down leaves its popover open.
        { "popups",
            {
                { "actionView", "space", "actionView action" },
                { "actionView", "Down", "actionView options" },
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        show(c.family);
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.widget);
            ASSERT_TRUE(tabTo(step.widget));
            const auto before = gallery->log().lines().size();
            real::key(step.key);
            ASSERT_TRUE(real::settle());
            EXPECT_TRUE(reportedSince(before, step.reported))
                << step.key << ": " << ::testing::PrintToString(gallery->log().lines());
        }
    }
}

// The scrubber's focus ring read back from the screen along each of its four sides, in the gallery's
// dark look and in the light one: whole round the strip, nothing of it clipped.
TEST_F(GalleryKeyboardTest, TheScrubbersFocusRingShowsWholeInTheDarkAndTheLightLook)
{
    for (bool light : { false, true }) {
        SCOPED_TRACE(light ? "light" : "dark");
        ASSERT_NO_FATAL_FAILURE(show("views", !light));
        auto window = gallery->window();
        ASSERT_TRUE(tabTo("scrubber"));
        auto scrubber = gallery->widget("scrubber");
        ASSERT_EQ(window->focusRingView(), scrubber);
        EXPECT_EQ(real::focusRingGaps(*scrubber), "");
    }
}

// The scrubber's keys as a hand gives them: a held Right steps on a second at a time while the server
// repeats it, each step reported once, and stops where it was let go; Home and End pressed while the
// pointer drags the playhead move nothing, and the drag ends where the pointer left it.
TEST_F(GalleryKeyboardTest, TheScrubbersHeldKeyStepsOnAndKeysDuringADragMoveNothing)
{
    show("views");
    auto scrubber = gallery->widgetAs<VURIV::TimelineScrubberView>("scrubber");
    ASSERT_TRUE(scrubber);
    ASSERT_TRUE(tabTo("scrubber"));
    auto scrubberLines = [&](std::size_t since) {
        std::vector<std::string> found;
        const auto& lines = gallery->log().lines();
        for (auto line = lines.begin() + std::ptrdiff_t(std::min(since, lines.size())); line != lines.end(); ++line)
            if (line->rfind("scrubber ", 0) == 0)
                found.push_back(*line);
        return found;
    };

    const int from = int(scrubber->time());
    auto before = gallery->log().lines().size();
    real::holdKey("Right");
    const bool repeated = test::spinMainLoopUntil([&] { return scrubber->time() >= from + 4; }, 10);
    real::releaseKey("Right");
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(repeated) << "the held key moved the playhead to " << scrubber->time();
    const int held = int(scrubber->time());
    std::vector<std::string> expected;
    for (int t = from + 1; t <= held; ++t)
        expected.push_back("scrubber " + std::to_string(t));
    EXPECT_EQ(scrubberLines(before), expected);
    EXPECT_EQ(scrubber->time(), held);

    const Rect b = scrubber->bounds();
    before = gallery->log().lines().size();
    real::moveTo(real::screenPoint(*scrubber, { b.width() * 0.25, b.midY() }));
    real::press();
    real::pointer().glide(real::screenPoint(*scrubber, { b.width() * 0.5, b.midY() }), 5);
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(scrubber->isDragging());
    ASSERT_EQ(gallery->window()->firstResponder(), scrubber);
    const double dragged = scrubber->time();
    for (const char* key : { "End", "Home", "Left" }) {
        real::key(key);
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(scrubber->time(), dragged) << key;
    }
    real::pointer().glide(real::screenPoint(*scrubber, { b.width() * 0.75, b.midY() }), 5);
    real::release();
    ASSERT_TRUE(real::settle());
    EXPECT_FALSE(scrubber->isDragging());
    EXPECT_NEAR(scrubber->time(), 90, 1);
    const auto lines = scrubberLines(before);
    EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
}

// A list and a number field take the arrow keys once a click gave them the keyboard: the list moves
// its selection past its separator, the field steps what was typed and keeps the keyboard.
TEST_F(GalleryKeyboardTest, AClickedListAndANumberFieldTakeTheArrowKeys)
{
    show("views");
    auto navigation = gallery->widget("navigation");
    ASSERT_TRUE(navigation);
    const Rect b = navigation->bounds();
    // The first row, "Library".
    real::click(real::screenPoint(*navigation, { b.midX(), navigation->isFlipped() ? b.minY() + 15 : b.maxY() - 15 }));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return gallery->log().contains("navigation Library"); }));
    struct Move {
        const char* key;
        const char* reported;
    };
    for (const auto& move : { Move { "Down", "navigation Tags" }, Move { "Down", "navigation Recent" },
             Move { "Up", "navigation Tags" } }) {
        SCOPED_TRACE(move.reported);
        const auto before = gallery->log().lines().size();
        real::key(move.key);
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(reportedSince(before, move.reported)) << ::testing::PrintToString(gallery->log().lines());
    }

    show("sliders");
    auto number = gallery->widgetAs<VURIV::NumberFieldStepper>("numberStepper");
    ASSERT_TRUE(number);
    auto field = number->textField();
    ASSERT_TRUE(real::clickAndSettle(*field));
    ASSERT_TRUE(gallery->window()->firstResponder() == field);
    // What is typed is where the step starts.
    real::key("a", real::control);
    real::type("7");
    for (const auto& move :
        { Move { "Up", "numberStepper 8" }, Move { "Up", "numberStepper 9" }, Move { "Down", "numberStepper 8" } }) {
        SCOPED_TRACE(move.reported);
        const auto before = gallery->log().lines().size();
        real::key(move.key);
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(reportedSince(before, move.reported)) << ::testing::PrintToString(gallery->log().lines());
        EXPECT_TRUE(gallery->window()->firstResponder() == field);
    }
    EXPECT_EQ(field->stringValue(), "8");
    ASSERT_TRUE(field->currentEditor());
    EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus());
}

// The number field with arrows keeps the keyboard as a spin box does: Return takes the typed value and
// the next keys go on in the field, Tab then goes on to the stop after it. Its ring goes round the
// whole control on the screen from the moment it has the keyboard, by Tab or by a click, in the
// gallery's dark look and in the light one.
TEST_F(GalleryKeyboardTest, TheNumberFieldKeepsTheKeyboardOnReturnAndShowsItsRing)
{
    for (const bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ASSERT_NO_FATAL_FAILURE(show("sliders", dark));
        auto window = gallery->window();
        auto number = gallery->widgetAs<VURIV::NumberFieldStepper>("numberStepper");
        auto after = gallery->widget("kitSlider");
        ASSERT_TRUE(number && after);
        auto field = number->textField();
        ASSERT_TRUE(tabTo("numberStepper"));
        EXPECT_EQ(real::focusRingGaps(*number), "") << "reached by Tab";

        auto before = gallery->log().lines().size();
        real::type("4");
        real::key("Return");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(reportedSince(before, "numberStepper 4")) << ::testing::PrintToString(gallery->log().lines());
        EXPECT_EQ(window->firstResponder(), field);
        ASSERT_TRUE(field->currentEditor());
        EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus());
        EXPECT_EQ(real::focusRingGaps(*number), "") << "after Return";
        before = gallery->log().lines().size();
        real::key("Up");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(reportedSince(before, "numberStepper 5")) << ::testing::PrintToString(gallery->log().lines());
        real::key("Tab");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(isStopOf(window->firstResponder(), *after)) << "Tab did not go on to the stop after the field";

        ASSERT_TRUE(real::clickAndSettle(*field));
        EXPECT_EQ(window->firstResponder(), field);
        EXPECT_EQ(real::focusRingGaps(*number), "") << "reached by a click";
    }
}

// The tab controller steps through its tabs by Ctrl+Page Down and Ctrl+Page Up, round from either end,
// as a notebook or a tab widget does, each step reported and its tab shown on the screen.
TEST_F(GalleryKeyboardTest, CtrlPageKeysStepThroughTheTabs)
{
    show("segmented");
    auto tabs = gallery->widgetAs<VURIV::SegmentedLayerTabController>("tabs");
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(tabTo("tabs"));
    // The tab shown, by the colour in the middle of its place: 'R', 'G' or 'B' by its strongest channel.
    const auto shownColour = [&] {
        const auto pixels = real::screenPixels(*tabs->tabView(), tabs->tabView()->bounds().insetBy(20, 20));
        if (pixels.empty())
            return '?';
        const unsigned p = pixels[pixels.size() / 2];
        const unsigned r = p >> 16 & 0xff, g = p >> 8 & 0xff, b = p & 0xff;
        return r > g && r > b ? 'R' : g > r && g > b ? 'G' : b > r && b > g ? 'B' : '?';
    };
    struct Step {
        const char* key;
        const char* reported;
        char shown;
    };
    for (const auto& step : { Step { "Page_Down", "tabs Blue", 'B' }, Step { "Page_Down", "tabs Red", 'R' },
             Step { "Page_Up", "tabs Blue", 'B' }, Step { "Page_Up", "tabs Green", 'G' } }) {
        SCOPED_TRACE(std::string(step.key) + " to " + step.reported);
        const auto before = gallery->log().lines().size();
        real::key(step.key, real::control);
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(reportedSince(before, step.reported)) << ::testing::PrintToString(gallery->log().lines());
        EXPECT_EQ(shownColour(), step.shown);
    }
}

// Letters typed in the library's table select the row whose name starts with them, as lists on this
// desktop find rows; another key between begins a new word.
TEST_F(GalleryKeyboardTest, TypedLettersSelectTheTableRowTheyStart)
{
    show("tables");
    ASSERT_TRUE(tabTo("libraryTable"));
    struct Step {
        const char* typed; // letters, or a key by name
        bool isKey;
        const char* reported;
    };
    // The rows: Kick, Snare, Hi-hat, Clap; Hi-hat selected.
    for (const auto& step : { Step { "c", false, "libraryTable 3" }, Step { "Home", true, "libraryTable 0" },
             Step { "hi", false, "libraryTable 2" }, Step { "Down", true, "libraryTable 3" },
             Step { "sn", false, "libraryTable 1" } }) {
        SCOPED_TRACE(step.typed);
        const auto before = gallery->log().lines().size();
        if (step.isKey)
            real::key(step.typed);
        else
            real::type(step.typed);
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(reportedSince(before, step.reported)) << ::testing::PrintToString(gallery->log().lines());
    }
}

// A keyed divider moves on the screen as a dragged one does, and its ring, round the divider above the
// panes and past the split view's edges, shows whole in the gallery's dark look and in the light one.
TEST_F(GalleryKeyboardTest, TheKeyedDividerMovesOnTheScreenWithItsRingWhole)
{
    for (const bool dark : { true, false }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        show("views");
        if (!dark)
            gallery->window()->setAppearance(Appearance::named(Appearance::aquaName));
        auto split = gallery->widgetAs<SplitView>("split");
        ASSERT_TRUE(split);
        ASSERT_TRUE(tabTo("split"));
        EXPECT_EQ(real::focusRingGaps(*split), "");
        // Between the divider's place and where Left takes it: the first pane's ground, the bluer one,
        // until the key; the second's, the redder one, after it.
        const double from = split->positionOfDivider(0);
        const auto between = real::screenPoint(*split, { from - SplitView::keyboardStep / 2, split->bounds().midY() });
        const auto pane = [&] {
            const auto pixel = real::screenPixels(between.x, between.y, 1, 1);
            const int blueOverRed = pixel.empty() ? 0 : int(pixel[0] & 0xff) - int(pixel[0] >> 16 & 0xff);
            return blueOverRed > 15 ? 1 : blueOverRed < -15 ? 2 : 0;
        };
        EXPECT_EQ(pane(), 1);
        real::key("Left");
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(split->positionOfDivider(0), from - SplitView::keyboardStep);
        EXPECT_EQ(pane(), 2);
        EXPECT_EQ(real::focusRingGaps(*split), "");
    }
}

// The selection strip's keys keep the selection within the strip: at its end Right moves nothing and
// reports nothing, and Left comes back.
TEST_F(GalleryKeyboardTest, TheSelectionStripKeepsItsSelectionWithinIt)
{
    show("views");
    ASSERT_TRUE(tabTo("selectionStrip"));
    // From 40-120 on the 200-point strip, eight steps reach its end; two more go nowhere.
    for (int i = 0; i < 10; ++i)
        real::key("Right");
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(reportedSince(0, "selection 120-200"));
    const auto& lines = gallery->log().lines();
    EXPECT_EQ(lines.back(), "selection 120-200");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "selection 120-200"), 1);
    const auto before = lines.size();
    real::key("Left");
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(reportedSince(before, "selection 110-190")) << ::testing::PrintToString(gallery->log().lines());
}

// The selector's reset button hides once used: the keyboard and its ring go on to the stop that
// followed it, so that walking the window with Tab and Space goes on instead of starting over.
TEST_F(GalleryKeyboardTest, TheResetButtonHidingHandsTheKeyboardToTheNextStop)
{
    show("buttons");
    auto window = gallery->window();
    ASSERT_TRUE(tabTo("resettable"));
    auto before = gallery->log().lines().size();
    real::key("space");
    ASSERT_TRUE(reportedSince(before, "resettable 1"));
    ASSERT_TRUE(tabTo("resettableReset"));
    const auto reset = gallery->widget("resettableReset");
    const auto loop = window->keyViewLoop();
    const auto at = std::find(loop.begin(), loop.end(), window->firstResponder());
    ASSERT_NE(at, loop.end());
    ASSERT_NE(at + 1, loop.end());
    const auto next = *(at + 1);

    before = gallery->log().lines().size();
    real::key("space");
    ASSERT_TRUE(reportedSince(before, "resettable reset"));
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(reset->isHiddenOrHasHiddenAncestor());
    EXPECT_EQ(window->firstResponder(), next);
    EXPECT_EQ(real::focusRingGaps(*next), "");
}

// A list or menu opened from the keyboard (the combo box's by Down or Alt+Down while its text is
// edited, a pop-up's by Space) opens on the current choice, marked for the keys: the arrow then steps
// from it.
TEST_F(GalleryKeyboardTest, AListOpenedByKeysOpensOnTheCurrentChoice)
{
    struct Case {
        const char* family;
        const char* widget;
        const char* opener;
        unsigned modifiers;
        const char* step; // in the open list
        const char* reported;
    };
    const Case cases[] = {
        { "text", "comboBox", "Down", 0, "Up", "comboBox Drums" },
        { "text", "comboBox", "Down", real::alt, "Up", "comboBox Drums" },
        { "popups", "popUpMenu", "space", 0, "Down", "popUpMenu Beats" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.widget) + (c.modifiers ? " with Alt" : ""));
        show(c.family);
        ASSERT_TRUE(tabTo(c.widget));
        // The pointer away from where the list opens, where it would mark the item under it.
        real::moveTo({ 1365, 767 });
        real::WhenAMenuOpens stepAndChoose([&](const std::vector<real::OpenMenuItem>&) {
            real::key(c.step);
            real::key("Return");
        });
        const auto before = gallery->log().lines().size();
        real::key(c.opener, c.modifiers);
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(reportedSince(before, c.reported)) << ::testing::PrintToString(gallery->log().lines());
        EXPECT_EQ(stepAndChoose.openedCount(), 1);
    }
}

// The range slider's keys move one end, the one its focus ring goes round: Tab comes to the lower
// end, Tab again goes on to the upper end before it leaves, Shift-Tab comes back; either arrow pair
// moves the ringed end.
TEST_F(GalleryKeyboardTest, TheRangeSlidersRingShowsTheEndItsKeysMove)
{
    show("sliders");
    auto slider = gallery->widgetAs<VURIV::RangeSlider>("rangeSlider");
    ASSERT_TRUE(slider);
    ASSERT_TRUE(tabTo("rangeSlider"));
    struct Step {
        const char* key;
        unsigned modifiers;
        VURIV::RangeSlider::Side ringed; // after the key
        int lowerMoves, upperMoves; // by the key, in steps up the track
    };
    using Side = VURIV::RangeSlider::Side;
    // A key's step: a twentieth of the track.
    constexpr double twentieth = 0.05;
    const Step steps[] = {
        { "Right", 0, Side::lower, 1, 0 },
        { "Tab", 0, Side::upper, 0, 0 },
        { "Left", 0, Side::upper, 0, -1 },
        { "Up", 0, Side::upper, 0, 1 },
        { "Tab", real::shift, Side::lower, 0, 0 },
        { "Down", 0, Side::lower, -1, 0 },
    };
    EXPECT_EQ(slider->adjust(), Side::lower);
    EXPECT_EQ(real::focusRingGaps(*slider), "");
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.modifiers ? "Shift-" : "") + step.key);
        const auto before = slider->value();
        real::key(step.key, step.modifiers);
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(gallery->window()->firstResponder(), slider) << "the keyboard left the slider";
        EXPECT_EQ(slider->adjust(), step.ringed);
        EXPECT_NEAR(slider->value().lowerBound - before.lowerBound, step.lowerMoves * twentieth, 1e-9);
        EXPECT_NEAR(slider->value().upperBound - before.upperBound, step.upperMoves * twentieth, 1e-9);
        // The ring goes round the keyed end, whole, on the screen.
        EXPECT_EQ(real::focusRingGaps(*slider), "");
    }
    // Tab from the upper end leaves the slider.
    real::key("Tab");
    real::key("Tab");
    ASSERT_TRUE(real::settle());
    EXPECT_NE(gallery->window()->firstResponder(), slider);
}

// Escape closes the action view's popover, opened by Down, as it closes any popover on this desktop:
// at once, and after Tab took the keyboard into it. The popover goes from the screen and the keyboard
// comes back to the action view.
TEST_F(GalleryKeyboardTest, EscapeClosesTheActionViewsPopover)
{
    show("popups");
    auto window = gallery->window();
    auto action = gallery->widgetAs<VURIV::ActionViewPopUpButton>("actionView");
    ASSERT_TRUE(action && action->viewController());
    auto controller = action->viewController();
    for (const bool tabbedIntoIt : { false, true }) {
        SCOPED_TRACE(tabbedIntoIt ? "after Tab into it" : "at once");
        ASSERT_TRUE(tabTo("actionView"));
        real::key("Down");
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return controller->isShown(); }));
        auto popoverWindow = controller->popoverWindow();
        ASSERT_TRUE(popoverWindow && real::waitForWindow(*popoverWindow));
        if (tabbedIntoIt) {
            real::key("Tab");
            ASSERT_TRUE(real::settle());
            ASSERT_TRUE(popoverWindow->focusRingView()) << "Tab did not reach the popover";
        }
        const auto placed = real::serverWindow(*popoverWindow);
        ASSERT_TRUE(placed);
        const Rect at = placed->geometry;
        const auto read
            = [&] { return real::screenPixels(int(at.minX()), int(at.minY()), int(at.width()), int(at.height())); };
        ASSERT_TRUE(real::settle());
        const auto shown = read();
        ASSERT_FALSE(shown.empty());

        real::key("Escape");
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return !controller->isShown(); }, 5)) << "the popover stayed";
        // Gone from the screen: most of its place shows something else now.
        EXPECT_TRUE(test::spinMainLoopUntil(
            [&] {
                const auto now = read();
                std::size_t same = 0;
                for (std::size_t i = 0; i < std::min(now.size(), shown.size()); ++i)
                    same += now[i] == shown[i];
                return now.size() == shown.size() && same < shown.size() / 2;
            },
            5))
            << "the screen still shows the popover";
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*window); }, 5));
        EXPECT_EQ(window->firstResponder(), action);
    }
}

// The multiple select's list opened by Space shows where the keys go, as a list popup on this desktop
// does: its first row, or the first one switched on, takes the keyboard with its ring, and Up and Down
// move between the rows, stopping at the ends, while Space switches the row with the keyboard.
TEST_F(GalleryKeyboardTest, TheMultipleSelectListOpensOnARowAndTakesTheArrows)
{
    show("popups");
    auto window = gallery->window();
    auto multiple = gallery->widgetAs<VURIV::MultipleSelectViewPopUpButton>("multipleSelect");
    ASSERT_TRUE(multiple);
    auto controller = multiple->controller();
    const auto rows = multiple->buttons();
    ASSERT_EQ(rows.size(), 3u);
    struct Step {
        const char* key;
        std::size_t row; // the row with the keyboard after it
    };
    struct Case {
        const char* name;
        std::size_t opensOn;
        std::vector<Step> steps;
        const char* reported; // after Space on the last row
    };
    const Case cases[] = {
        { "nothing chosen", 0, { { "Down", 1 }, { "Down", 2 }, { "Down", 2 }, { "Up", 1 } }, "multipleSelect Bass" },
        { "Bass chosen", 1, { { "Up", 0 }, { "Up", 0 }, { "Down", 1 }, { "Down", 2 } }, "multipleSelect Bass, Keys" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tabTo("multipleSelect"));
        std::shared_ptr<Window> popoverWindow;
        ASSERT_TRUE(openBySpace(*controller, popoverWindow));
        EXPECT_EQ(popoverWindow->firstResponder(), rows[c.opensOn]);
        EXPECT_EQ(real::focusRingGaps(*rows[c.opensOn]), "") << "no ring round the row with the keyboard";
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.key);
            real::key(step.key);
            ASSERT_TRUE(real::settle());
            const auto holder = std::dynamic_pointer_cast<View>(popoverWindow->firstResponder());
            const auto at = std::find(rows.begin(), rows.end(), holder);
            EXPECT_EQ(holder, rows[step.row])
                << "the keyboard is on " << (at != rows.end() ? (*at)->title() : std::string("no row"));
            EXPECT_EQ(real::focusRingGaps(*rows[step.row]), "");
        }
        const std::size_t before = gallery->log().lines().size();
        real::key("space");
        EXPECT_TRUE(reportedSince(before, c.reported));
        real::key("Escape");
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return !controller->isShown(); }));
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*window); }, 5));
        EXPECT_EQ(window->firstResponder(), multiple);
    }
}

namespace {

// Where text shows in a view and in the views within it, in `root`'s coordinates: what shows of each
// field or label with text, and of each text layer a view draws beside its own parts (a slider's value).
struct TextPlace {
    std::string text;
    Rect rect;
};

void addTextLayers(const View& view, const Layer& layer, const View& root, std::vector<TextPlace>& places)
{
    for (const auto& sublayer : layer.sublayers()) {
        if (sublayer->isHidden())
            continue;
        // A subview's layer is read with its view.
        if (std::any_of(view.subviews().begin(), view.subviews().end(),
                [&](const std::shared_ptr<View>& subview) { return subview->layer() == sublayer; }))
            continue;
        if (auto text = std::dynamic_pointer_cast<TextLayer>(sublayer)) {
            const auto* string = std::get_if<std::string>(&text->string());
            const auto* attributed = std::get_if<AttributedString>(&text->string());
            const std::string shown = string ? *string : attributed ? attributed->string : std::string();
            Rect rect = text->frame();
            for (auto up = text->superlayer(); up && up != view.layer(); up = up->superlayer())
                rect.origin = up->convertPointToSuperlayer(rect.origin);
            if (auto visible = rect.intersection(view.visibleRect()); visible && !shown.empty())
                places.push_back({ shown, view.convertRectToView(*visible, &root) });
        }
        addTextLayers(view, *sublayer, root, places);
    }
}

void addTextPlaces(const View& view, const View& root, std::vector<TextPlace>& places)
{
    if (view.isHidden())
        return;
    // What a clip hides of it is no text on the screen.
    if (auto* field = dynamic_cast<const TextField*>(&view); field && !field->stringValue().empty())
        places.push_back({ field->stringValue(), view.convertRectToView(view.visibleRect(), &root) });
    if (view.layer())
        addTextLayers(view, *view.layer(), root, places);
    for (const auto& subview : view.subviews())
        addTextPlaces(*subview, root, places);
}

} // namespace

// No focus ring crosses text, in any family's window or the popovers its controls open, in the dark
// look and the light: while each stop has the keyboard, no pixel of a text's place that its ring
// reaches (outside what the ring goes round) is in the ring's blue. That covers a slider's value beside
// it, a label beside a small button and a field beside its button. The range slider's ring goes round
// its keyed end, read where it comes nearest its values: each end taken to the end of the bar beside
// that end's value.
TEST_F(GalleryKeyboardTest, NoRingCrossesText)
{
    // Keys that take a stop's ring where it comes nearest text, each list read after it.
    const std::map<std::string, std::vector<std::vector<std::string>>> movesNearText = {
        { "rangeSlider", { { "Home" }, { "Tab", "End" } } },
    };
    // The controls that open a popover, and the key that opens it.
    const std::map<std::string, const char*> popoverOpeners = {
        { "actionView", "Down" },
        { "multipleSelect", "space" },
        { "multipleSelectOptions", "space" },
        { "viewPopUp", "space" },
        { "popoverPopUp", "space" },
    };
    constexpr double ringWidth = 3;
    int placesRead = 0;
    // Rings each stop of the window in turn and reads the text places its ring reaches.
    const auto sweep = [&](Window& window) {
        const auto root = window.contentView();
        std::vector<TextPlace> places;
        addTextPlaces(*root, *root, places);
        const auto nameOf = [&](const std::shared_ptr<View>& view) {
            for (const auto& [name, widget] : gallery->widgets())
                if (view == widget || view->isDescendantOf(widget.get()))
                    return name;
            return view->className();
        };
        const auto expectNoTextRinged = [&](const std::shared_ptr<View>& stop) {
            ASSERT_EQ(window.focusRingView(), stop);
            std::shared_ptr<View> ringed = stop->focusRingTarget();
            if (auto scroll = ringed->enclosingScrollView(); scroll && scroll->documentView() == ringed)
                ringed = scroll;
            const Rect inner = ringed->convertRectToView(ringed->focusRingMaskBounds(), root.get());
            const Rect ring = inner.insetBy(-ringWidth, -ringWidth);
            // On the screen, y down: a rectangle of the window's content.
            const auto onScreen = [&](const Rect& rect) {
                const auto a = real::screenPoint(*root, { rect.minX(), rect.minY() });
                const auto b = real::screenPoint(*root, { rect.maxX(), rect.maxY() });
                return std::array { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
            };
            const auto [innerLeft, innerTop, innerRight, innerBottom] = onScreen(inner);
            for (const auto& place : places) {
                const auto reached = place.rect.intersection(ring);
                if (!reached || reached->width() < 1 || reached->height() < 1)
                    continue;
                const auto [left, top, right, bottom] = onScreen(*reached);
                const auto pixels = real::screenPixels(left, top, right - left, bottom - top);
                ASSERT_EQ(pixels.size(), std::size_t((right - left) * (bottom - top)))
                    << "the screen at \"" << place.text << "\"";
                ++placesRead;
                int ringedPixels = 0;
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x) {
                        const unsigned p = pixels[std::size_t((y - top) * (right - left) + (x - left))];
                        const bool within = x >= innerLeft && x < innerRight && y >= innerTop && y < innerBottom;
                        ringedPixels += !within && int(p & 0xff) - int(p >> 16 & 0xff) > 100;
                    }
                EXPECT_EQ(ringedPixels, 0) << "the ring round " << nameOf(stop) << " crosses \"" << place.text << "\" ("
                                           << pixels.size() << " pixels read)";
            }
        };
        for (const auto& stop : window.keyViewLoop()) {
            if (stop->focusRingType() == FocusRingType::none)
                continue;
            SCOPED_TRACE(nameOf(stop));
            ASSERT_TRUE(window.selectKeyViewByKeyboard(stop));
            ASSERT_TRUE(real::settle());
            ASSERT_NO_FATAL_FAILURE(expectNoTextRinged(stop));
            if (auto moves = movesNearText.find(nameOf(stop)); moves != movesNearText.end())
                for (const auto& keys : moves->second) {
                    SCOPED_TRACE(::testing::PrintToString(keys));
                    for (const auto& key : keys)
                        real::key(key);
                    ASSERT_TRUE(real::settle());
                    // A stop's moves change its texts.
                    places.clear();
                    addTextPlaces(*root, *root, places);
                    ASSERT_NO_FATAL_FAILURE(expectNoTextRinged(stop));
                }
        }
    };
    for (const auto& family : WidgetGallery::families())
        for (const bool dark : { true, false }) {
            SCOPED_TRACE(family.name + (dark ? ", dark" : ", light"));
            show(family.name, dark);
            ASSERT_NO_FATAL_FAILURE(sweep(*gallery->window()));
            for (const auto& [name, key] : popoverOpeners) {
                auto opener = gallery->widget(name);
                if (!opener)
                    continue;
                SCOPED_TRACE(name + "'s popover");
                std::shared_ptr<VURIV::ViewPopUpViewController> controller;
                if (auto action = std::dynamic_pointer_cast<VURIV::ActionViewPopUpButton>(opener))
                    controller = action->viewController();
                else if (auto multiple = std::dynamic_pointer_cast<VURIV::MultipleSelectViewPopUpButton>(opener))
                    controller = multiple->controller();
                else if (auto view = std::dynamic_pointer_cast<VURIV::ViewPopUpButton>(opener))
                    controller = view->viewController();
                else if (auto popover = std::dynamic_pointer_cast<VURIV::PopoverPopUpButton>(opener))
                    controller = popover->viewController();
                ASSERT_TRUE(controller);
                ASSERT_TRUE(tabTo(name));
                real::key(key);
                ASSERT_TRUE(test::spinMainLoopUntil([&] { return controller->isShown(); }));
                auto popoverWindow = controller->popoverWindow();
                ASSERT_TRUE(popoverWindow && real::waitForWindow(*popoverWindow));
                ASSERT_NO_FATAL_FAILURE(sweep(*popoverWindow));
                real::key("Escape");
                ASSERT_TRUE(test::spinMainLoopUntil([&] { return !controller->isShown(); }));
                ASSERT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*gallery->window()); }, 5));
            }
        }
    EXPECT_GT(placesRead, 0) << "no ring reached any text";
}

// Home and End take a slider, a knob or the range slider's keyed end to their ends, Page Up and Page
// Down a page (a tenth of the range), as the desktop's scales and sliders do; each move is reported.
TEST_F(GalleryKeyboardTest, HomeEndAndThePageKeysMoveSlidersAndKnobs)
{
    show("sliders");
    const auto valueOf = [&](const std::string& name) -> double {
        if (auto knob = gallery->widgetAs<VURIV::Knob>(name))
            return knob->value();
        if (auto range = gallery->widgetAs<VURIV::RangeSlider>(name))
            return range->adjust() == VURIV::RangeSlider::Side::lower ? range->value().lowerBound
                                                                      : range->value().upperBound;
        auto control = gallery->widgetAs<Control>(name);
        return control ? control->doubleValue() : -1;
    };
    struct Press {
        const char* key;
        std::optional<double> value; // after the key (a range slider's: its keyed end's)
    };
    // Each widget's keys, pressed in turn.
    struct Case {
        const char* widget;
        std::vector<Press> presses;
    };
    // End, a page down, Home and a page up: the same on a slider and a knob.
    const std::vector<Press> fourKeys = { { "End", 1 }, { "Page_Down", 0.9 }, { "Home", 0 }, { "Page_Up", 0.1 } };
    const Case cases[] = {
        { "baseSlider", fourKeys },
        { "knob", fourKeys },
        // Tab goes on to the upper end.
        { "rangeSlider",
            { { "Home", 0 }, { "Page_Up", 0.1 }, { "Tab", std::nullopt }, { "End", 1 }, { "Page_Down", 0.9 } } },
        { "kitSlider", { { "Page_Up", 0.5 } } },
        { "slider", { { "Home", 0 }, { "Page_Up", 0.1 }, { "End", 1 } } },
    };
    for (const auto& c : cases) {
        for (const auto& press : c.presses) {
            SCOPED_TRACE(std::string(c.widget) + " " + press.key);
            ASSERT_TRUE(tabTo(c.widget));
            const auto before = gallery->log().lines().size();
            real::key(press.key);
            ASSERT_TRUE(real::settle());
            if (!press.value)
                continue;
            EXPECT_NEAR(valueOf(c.widget), *press.value, 1e-6);
            EXPECT_TRUE(reportedSince(before, std::string(c.widget) + " "))
                << ::testing::PrintToString(gallery->log().lines());
        }
    }
}

namespace {

// How much of the band round a ringed view, along its four sides clear of the corners, has a light
// pixel (each channel at least 190) across it: the ring's contrasting line where it shows.
double lightLineCover(const View& view)
{
    constexpr double ringWidth = 3;
    const Rect around = view.focusRingMaskBounds().insetBy(-ringWidth, -ringWidth);
    const auto a = real::screenPoint(view, { around.minX(), around.minY() });
    const auto b = real::screenPoint(view, { around.maxX(), around.maxY() });
    const int width = std::abs(b.x - a.x), height = std::abs(b.y - a.y);
    const auto pixels = real::screenPixels(std::min(a.x, b.x), std::min(a.y, b.y), width, height);
    if (width == 0 || pixels.size() != std::size_t(width * height))
        return 0;
    const int across = int(std::lround(ringWidth * width / around.width()));
    const auto light = [&](int x, int y) {
        const unsigned p = pixels[std::size_t(y * width + x)];
        return (p >> 16 & 0xff) >= 190 && (p >> 8 & 0xff) >= 190 && (p & 0xff) >= 190;
    };
    int places = 0, lit = 0;
    const auto look = [&](int x, int y, int dx, int dy) {
        ++places;
        for (int i = 0; i < across; ++i)
            if (light(x + i * dx, y + i * dy)) {
                ++lit;
                return;
            }
    };
    const int corner = 3 * across;
    for (int x = corner; x < width - corner; ++x) {
        look(x, 0, 0, 1);
        look(x, height - 1, 0, -1);
    }
    for (int y = corner; y < height - corner; ++y) {
        look(0, y, 1, 0);
        look(width - 1, y, -1, 0);
    }
    return places ? double(lit) / places : 0;
}

} // namespace

// The ring round a blue (default) button stands apart from the button's own blue: a light line runs
// between them all round, the ring whole outside it.
TEST_F(GalleryKeyboardTest, TheRingRoundABlueButtonStandsApartFromIt)
{
    show("buttons");
    ASSERT_TRUE(tabTo("platformDefault"));
    auto button = gallery->widget("platformDefault");
    ASSERT_EQ(gallery->window()->focusRingView(), button);
    EXPECT_EQ(real::focusRingGaps(*button), "");
    EXPECT_GT(lightLineCover(*button), 0.9);
}

// While a sheet or a popover has the keyboard, only it shows a ring: the window under it shows none
// round the control that opened it, and shows it again once the keyboard comes back.
TEST_F(GalleryKeyboardTest, OnlyTheWindowWithTheKeyboardShowsItsRing)
{
    show("dialogs");
    auto window = gallery->window();
    auto opener = gallery->widget("showResponseOptions");
    ASSERT_TRUE(opener);
    ASSERT_TRUE(tabTo("showResponseOptions"));
    EXPECT_EQ(real::focusRingGaps(*opener), "");
    real::key("space");
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->attachedSheet() != nullptr; }));
    auto sheet = window->attachedSheet();
    ASSERT_TRUE(real::waitForWindow(*sheet));
    real::key("Tab");
    ASSERT_TRUE(real::settle());
    auto ringed = sheet->focusRingView();
    ASSERT_TRUE(ringed) << "Tab rang nothing in the sheet";
    EXPECT_EQ(real::focusRingGaps(*ringed), "");
    // The sheet hangs over the opener's right part: its left side is what shows of its ring.
    const auto openerGaps = real::focusRingGaps(*opener);
    EXPECT_NE(openerGaps.find("left:"), std::string::npos) << "the window under the sheet shows its ring too";
    real::key("Escape");
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return window->attachedSheet() == nullptr; }));
    EXPECT_EQ(real::focusRingGaps(*opener), "");

    show("popups");
    window = gallery->window();
    auto viewPopUp = gallery->widgetAs<VURIV::ViewPopUpButton>("viewPopUp");
    ASSERT_TRUE(viewPopUp && viewPopUp->viewController());
    auto controller = viewPopUp->viewController();
    ASSERT_TRUE(tabTo("viewPopUp"));
    EXPECT_EQ(real::focusRingGaps(*viewPopUp), "");
    std::shared_ptr<Window> popoverWindow;
    ASSERT_TRUE(openBySpace(*controller, popoverWindow));
    real::key("Tab");
    ASSERT_TRUE(real::settle());
    ringed = popoverWindow->focusRingView();
    ASSERT_TRUE(ringed) << "Tab rang nothing in the popover";
    EXPECT_EQ(real::focusRingGaps(*ringed), "");
    EXPECT_NE(real::focusRingGaps(*viewPopUp), "") << "the window under the popover shows its ring too";
    real::key("Escape");
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !controller->isShown(); }));
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*window); }, 5));
    EXPECT_EQ(real::focusRingGaps(*viewPopUp), "");
}
