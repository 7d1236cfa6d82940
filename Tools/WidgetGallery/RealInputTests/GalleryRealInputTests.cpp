// The gallery's windows driven as a person would: real pointer and key events through the X server,
// taking the toolkit's own input path, reaching the widgets' actions.
#include "GalleryWindowTest.hpp"

#include "WidgetGallery/Gallery.hpp"

#include "VURIV/Controls/ThumbnailSelector/ThumbnailSelectorView.hpp"
#include "VURIV/InterfaceClasses.hpp"

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Buttons/GradientButton/StringValueButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"
#include "VURIV/Controls/PopUpButton/ActionViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"
#include "VURIV/Controls/PopUpButton/PopoverPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpButton.hpp"
#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"
#include "VURIV/Controls/Progress/CircularProgressControl.hpp"
#include "VURIV/Controls/Progress/ProgressPanelControl.hpp"
#include "VURIV/Controls/Sliders/BaseSlider.hpp"
#include "VURIV/Controls/Sliders/RangeSlider.hpp"
#include "VURIV/Controls/Stepper/NumberFieldStepper.hpp"
#include "VURIV/Windows/PortablePanels/FocusablePanel.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/PopUpButton.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/AppKit/SplitView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/TextView.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform;
namespace real = platform::test::real;

namespace {

class GalleryRealInputTest : public GalleryWindowTest {
protected:
    // Whether a line starting with `prefix` reaches the log within the wait.
    bool logged(const std::string& line)
    {
        return test::spinMainLoopUntil([&] { return gallery->log().contains(line); });
    }
    std::string lastLineStartingWith(const std::string& prefix) const
    {
        const auto& lines = gallery->log().lines();
        auto found = std::find_if(
            lines.rbegin(), lines.rend(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        return found == lines.rend() ? std::string() : *found;
    }
};

// What the screen shows of a view: 0xRRGGBB, row by row.
std::vector<unsigned> pixelsOf(const View& view)
{
    return real::screenPixels(view, view.bounds());
}

// Pixels in the gold of a button's "on" look: far more red than blue.
std::size_t goldPixels(const std::vector<unsigned>& pixels)
{
    return std::size_t(std::count_if(pixels.begin(), pixels.end(), [](unsigned p) {
        const int red = int(p >> 16 & 0xff), blue = int(p & 0xff);
        return red - blue > 60;
    }));
}

} // namespace

TEST_F(GalleryRealInputTest, DraggingASliderKnobReportsTheNewValue)
{
    show("sliders");
    auto slider = gallery->widgetAs<Slider>("slider");
    ASSERT_TRUE(slider);
    const double start = slider->doubleValue();
    const Rect bounds = slider->bounds();
    // From the knob (a quarter along) to beyond the far end.
    const Point knob { bounds.minX() + 8 + (bounds.width() - 16) * start, bounds.midY() };
    real::drag(real::screenPoint(*slider, knob), real::screenPoint(*slider, { bounds.maxX() + 30, bounds.midY() }), 12);
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return slider->doubleValue() > 0.95; })) << slider->doubleValue();
    EXPECT_EQ(lastLineStartingWith("slider "), "slider 1");
}

// The range slider's texts show on the screen in the palette's text colour, a grey with a touch of
// blue, in the gallery's dark look, and follow a drag of its lower knob: not the control text colour,
// a plain white that reads the same on the dark ground but is not the palette's.
TEST_F(GalleryRealInputTest, TheRangeSlidersTextsShowInThePalettesTextColour)
{
    show("sliders");
    auto range = gallery->widgetAs<VURIV::RangeSlider>("rangeSlider");
    ASSERT_TRUE(range);
    const Rect bounds = range->bounds();
    // Light pixels of the text colour's hue (0.831, 0.831, 0.859: blue 7 steps over red and green, as
    // its antialiased edges keep); the plain white's are grey, the track's gold warm.
    auto textPixels = [&] {
        const auto pixels = real::screenPixels(*range, bounds);
        return std::count_if(pixels.begin(), pixels.end(), [](unsigned p) {
            const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
            return r >= 120 && std::abs(r - g) <= 1 && b - r >= 4 && b - r <= 8;
        });
    };
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return textPixels() > 20; }, 3)) << textPixels();
    const auto before = lastLineStartingWith("rangeSlider ");
    // The lower knob, a tenth along, dragged to the middle: the texts change and keep their colour.
    const double lower = range->taperedValue().lowerBound;
    const Point knob { bounds.minX() + 8 + (bounds.width() - 16) * lower, bounds.midY() };
    real::drag(real::screenPoint(*range, knob), real::screenPoint(*range, { bounds.midX() - 20, bounds.midY() }), 12);
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return lastLineStartingWith("rangeSlider ") != before; }))
        << before;
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return textPixels() > 20; }, 3)) << textPixels();
}

TEST_F(GalleryRealInputTest, ClickingASegmentSelectsItAndReportsIt)
{
    show("segmented");
    auto segments = gallery->widgetAs<SegmentedControl>("segments");
    ASSERT_TRUE(segments);
    const Rect third = segments->rectForSegment(2);
    real::click(real::screenPoint(*segments, { third.midX(), third.midY() }));
    ASSERT_TRUE(logged("segments 2"));
    EXPECT_EQ(segments->selectedSegment(), 2);
}

TEST_F(GalleryRealInputTest, ReturnAndEscapeAnswerADialogSheet)
{
    show("dialogs");
    auto opener = gallery->widget("showResponseOptions");
    ASSERT_TRUE(opener);
    struct Case {
        const char* key;
        const char* answer;
    };
    for (const auto& c : { Case { "Return", "responseOptions 1" }, Case { "Escape", "responseOptions 0" } }) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(openTheSheetOf(*opener));
        ASSERT_TRUE(answerTheSheet(c.key));
        ASSERT_TRUE(logged(c.answer));
    }
}

// Each sheet hangs within its window, its buttons over the window and not past its bottom edge, the
// screen shows it as its picture has it, and where it begins shows: along its sides and its bottom the
// sheet's outermost pixels stand apart from the window's just outside them, though the sheet be drawn
// in the window's own colour.
TEST_F(GalleryRealInputTest, EachSheetHangsWithinItsWindowAndShows)
{
    // The places along one side of the sheet, clear of its corners, where nothing marks its edge.
    const auto bareAlong = [](int x, int y, int dx, int dy, int length, int outX, int outY) {
        const auto lightness = [](unsigned p) { return double((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) / 765; };
        int bare = 0;
        for (int i = 4; i < length - 4; ++i) {
            const auto inside = real::screenPixels(x + i * dx, y + i * dy, 1, 1);
            const auto outside = real::screenPixels(x + i * dx + outX, y + i * dy + outY, 1, 1);
            bare += inside.empty() || outside.empty() || std::abs(lightness(inside[0]) - lightness(outside[0])) < 0.06;
        }
        return bare;
    };
    show("dialogs");
    const auto window = gallery->window();
    for (const char* name : { "showResponseOptions", "showError", "showAlert" }) {
        SCOPED_TRACE(name);
        auto opener = gallery->widget(name);
        ASSERT_TRUE(opener);
        ASSERT_TRUE(openTheSheetOf(*opener));
        const auto sheet = window->attachedSheet();
        const auto shownWindow = real::serverWindow(*window);
        const auto shownSheet = real::serverWindow(*sheet);
        ASSERT_TRUE(shownWindow && shownSheet);
        EXPECT_TRUE(shownWindow->geometry.contains(shownSheet->geometry))
            << "sheet " << shownSheet->geometry << " in window " << shownWindow->geometry;
        const auto& content = *sheet->contentView();
        // Pixels the screen shows as the picture has them, give or take a rounding.
        auto shownAsDrawn = [&] {
            const auto shown = real::screenPixels(content, content.bounds());
            const auto drawn = real::picturePixels(content, content.bounds());
            if (shown.empty() || shown.size() != drawn.size())
                return 0.0;
            std::size_t same = 0;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                int most = 0;
                for (int shift : { 0, 8, 16 })
                    most = std::max(most, std::abs(int(shown[i] >> shift & 0xff) - int(drawn[i] >> shift & 0xff)));
                same += most <= 8;
            }
            return double(same) / double(shown.size());
        };
        double share = 0;
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return (share = shownAsDrawn()) > 0.9; }))
            << share * 100 << "% of the sheet shows as drawn";
        const Rect at = shownSheet->geometry;
        const int left = int(at.minX()), top = int(at.minY()), right = int(at.maxX()) - 1, bottom = int(at.maxY()) - 1;
        const int width = int(at.width()), height = int(at.height());
        const struct {
            const char* side;
            int bare, length;
        } sides[] = {
            { "left", bareAlong(left, top, 0, 1, height, -1, 0), height },
            { "right", bareAlong(right, top, 0, 1, height, 1, 0), height },
            { "bottom", bareAlong(left, bottom, 1, 0, width, 0, 1), width },
        };
        for (const auto& [side, bare, length] : sides)
            EXPECT_LT(bare * 10, length) << side << ": " << bare << " of " << length << " places show no edge";
        ASSERT_TRUE(answerTheSheet("Escape"));
    }
}

// The thumbnail strip's scroller hides while the strip is idle, so that it covers no thumbnail; the
// wheel scrolls the strip and shows the scroller for a moment.
TEST_F(GalleryRealInputTest, TheThumbnailStripShowsItsScrollerOnlyWhileScrolling)
{
    show("views");
    auto strip = gallery->widgetAs<VURIV::ThumbnailSelectorView>("thumbnails");
    ASSERT_TRUE(strip);
    auto scrollView = strip->scrollView();
    auto scroller = scrollView->horizontalScroller();
    ASSERT_TRUE(scroller);
    EXPECT_TRUE(scroller->isHidden());
    EXPECT_EQ(scrollView->contentSize().height, scrollView->frame().height());

    real::scroll(real::screenPoint(*strip), 3);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return !scroller->isHidden(); }));
    EXPECT_GT(scrollView->documentVisibleRect().minX(), 0);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return scroller->isHidden(); }));
}

TEST_F(GalleryRealInputTest, ClickingAnItemOfAPopUpButtonsMenuSelectsItAndReportsIt)
{
    show("popups");
    auto popUp = gallery->widgetAs<PopUpButton>("popUp");
    ASSERT_TRUE(popUp);
    ASSERT_EQ(popUp->titleOfSelectedItem(), "Always");
    real::WhenAMenuOpens chooseNever([](const std::vector<real::OpenMenuItem>& items) {
        auto never = std::find_if(items.begin(), items.end(), [](auto& item) { return item.title == "Never"; });
        ASSERT_NE(never, items.end());
        real::click(never->centre());
    });
    real::click(real::screenPoint(*popUp));
    ASSERT_TRUE(logged("popUp Never"));
    EXPECT_EQ(chooseNever.openedCount(), 1);
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Never");
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2);
}

// The open menu takes the keys, though no window manager gave it focus, and Down moves on from the
// selected item, which the menu opens on.
TEST_F(GalleryRealInputTest, ArrowAndReturnChooseInAPopUpButtonsMenu)
{
    show("popups");
    auto popUp = gallery->widgetAs<PopUpButton>("popUp");
    ASSERT_TRUE(popUp);
    ASSERT_EQ(popUp->titleOfSelectedItem(), "Always");
    real::WhenAMenuOpens downAndReturn([](const std::vector<real::OpenMenuItem>&) {
        real::key("Down");
        real::key("Return");
    });
    real::click(real::screenPoint(*popUp));
    ASSERT_TRUE(logged("popUp Never"));
    EXPECT_EQ(popUp->titleOfSelectedItem(), "Never");
}

// The openers act on mouse-down, so the release comes while the sheet or alert is up; it still reaches
// the button, which goes back to its plain look once the dialog has gone.
TEST_F(GalleryRealInputTest, AButtonThatOpensADialogOnMouseDownIsNotLitOnceItCloses)
{
    show("dialogs");
    struct Case {
        const char* opener;
        bool sheet; // else modal for the application
    };
    for (const auto& c : { Case { "showError", true }, Case { "showAlert", true }, Case { "showConfirm", false } }) {
        SCOPED_TRACE(c.opener);
        auto opener = gallery->widgetAs<VURIV::GradientButton>(c.opener);
        ASSERT_TRUE(opener);
        ASSERT_TRUE(real::settle());
        ASSERT_EQ(goldPixels(pixelsOf(*opener)), 0u);
        if (c.sheet) {
            ASSERT_TRUE(openTheSheetOf(*opener));
            ASSERT_TRUE(answerTheSheet("Escape"));
        } else {
            whenTheModalWindowShows([](Window& modal) {
                real::focusWindow(modal);
                if (real::settle())
                    real::key("Escape");
            });
            real::click(real::screenPoint(*opener));
            ASSERT_TRUE(logged("confirm 0"));
        }
        // The pointer leaves the button, as a person's does.
        real::moveTo(real::screenPoint(*gallery->window()->contentView(), { 5, 5 }));
        real::focusWindow(*gallery->window());
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(opener->state(), ControlStateValue::off);
        // Once the window has drawn again.
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return goldPixels(pixelsOf(*opener)) == 0; }, 3));
    }
}

// The library's pop-up menu button drops a menu at least as wide as itself, as the platform's does.
TEST_F(GalleryRealInputTest, ThePopUpMenuButtonsMenuIsAtLeastAsWideAsTheButton)
{
    show("popups");
    auto button = gallery->widget("popUpMenu");
    ASSERT_TRUE(button);
    const auto left = real::screenPoint(*button, { button->bounds().minX(), button->bounds().midY() });
    const auto right = real::screenPoint(*button, { button->bounds().maxX(), button->bounds().midY() });
    const int buttonWidth = std::abs(right.x - left.x);
    std::optional<Rect> menu;
    real::WhenAMenuOpens measure([&](const std::vector<real::OpenMenuItem>& items) {
        ASSERT_FALSE(items.empty());
        // The menu is the smallest window on the screen under its first item.
        const auto inside = items.front().centre();
        for (const auto& window : real::viewableTopLevelWindows())
            if (window.contains({ double(inside.x), double(inside.y) })
                && (!menu || window.width() * window.height() < menu->width() * menu->height()))
                menu = window;
        real::key("Escape");
    });
    real::click(real::screenPoint(*button));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return measure.openedCount() == 1; }));
    ASSERT_TRUE(real::settle());
    ASSERT_TRUE(menu);
    EXPECT_GE(menu->width(), buttonWidth);
}

// Tab stops only at what takes keys, and each stop shows that it has them: a focus ring round it, or,
// for a field that draws no ring, its editor's caret.
TEST_F(GalleryRealInputTest, EveryTabStopShowsThatItHasTheKeyboard)
{
    struct Case {
        const char* family;
        std::vector<std::string> stops; // the widgets Tab reaches, in the loop's order
    };
    const Case cases[] = {
        { "buttons",
            { "gradient", "gradientOn", "gradientOff", "gradientImage", "resettable", "resettable", "checkboxOn",
                "checkboxOff", "hyperlink", "grid", "grid", "grid", "grid", "imageButton", "imageButtonOn",
                "imageButtonDisclosure", "imageGradient", "layerState", "panelClose", "panelReset", "panelSwitch",
                "panelSearch", "hudClose", "platformPush", "platformDefault", "optionKey", "transport", "switchOn",
                "radioOn" } },
        { "popups",
            { "popUp", "pushBeside", "popUpMenu", "imageMenu", "actionView", "gridSnap", "multipleSelect",
                "multipleSelectOptions", "viewPopUp", "popoverPopUp" } },
        { "segmented", { "dragSegments", "segments", "layerSegments", "tabs", "selector", "selector", "selector" } },
        { "sliders",
            { "baseSlider", "baseSliderTicks", "muvSlider", "resettableSlider", "rangeSlider", "knob", "knobPan",
                "stepper", "numberStepper", "kitSlider", "slider" } },
        { "text", {} },
        { "views",
            { "scrubber", "selectionStrip", "thumbnails", "thumbnails", "thumbnails", "thumbnails", "thumbnails",
                "thumbnails", "thumbnails", "thumbnails", "navigation", "split" } },
        { "tables", { "kitTable", "kitTableUnemphasized", "libraryTable" } },
        { "dialogs", { "showResponseOptions", "showError", "showAlert", "showConfirm" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        show(c.family);
        auto window = gallery->window();
        const auto loop = window->keyViewLoop();
        ASSERT_FALSE(loop.empty());
        // Each stop by the name of the widget it belongs to.
        auto nameOf = [&](const std::shared_ptr<View>& view) {
            for (const auto& [name, widget] : gallery->widgets())
                if (view == widget || view->isDescendantOf(widget.get()))
                    return name;
            return std::string("(unnamed)");
        };
        if (!c.stops.empty()) {
            std::vector<std::string> names;
            for (const auto& view : loop)
                names.push_back(nameOf(view));
            EXPECT_EQ(names, c.stops);
        }
        // From the window itself, Tab goes to the first stop and on round the loop.
        window->makeFirstResponder(nullptr);
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const auto& stop = loop[i];
            SCOPED_TRACE(nameOf(stop));
            real::key("Tab");
            ASSERT_TRUE(real::settle());
            ASSERT_EQ(window->firstResponder(), stop);
            // The band just outside the stop, where its ring goes once Tab reaches it: a scrolled view's
            // ring goes round its scroll view, whole, outside the clip; a split view's round its divider.
            std::shared_ptr<View> ringed = stop;
            if (auto scroll = stop->enclosingScrollView(); scroll && scroll->documentView() == stop)
                ringed = scroll;
            // Tab brings a stop scrolled out of sight into it, whole.
            EXPECT_EQ(ringed->visibleRect(), ringed->bounds());
            const Rect frame = ringed->convertRectToView(ringed->focusRingMaskBounds(), nullptr);
            const auto band = [&] {
                const Rect around = frame.insetBy(-3, -3);
                const auto a = real::screenPoint(*window, { around.minX(), around.minY() });
                const auto b = real::screenPoint(*window, { around.maxX(), around.maxY() });
                const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
                const int width = std::abs(b.x - a.x), height = std::abs(b.y - a.y);
                auto pixels = real::screenPixels(left, top, width, height);
                // Only the band: what lies inside the frame is the stop's own drawing.
                std::vector<unsigned> edge;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        if (x < 3 || y < 3 || x >= width - 3 || y >= height - 3)
                            edge.push_back(pixels.empty() ? 0 : pixels[std::size_t(y * width + x)]);
                return edge;
            };
            if (stop->focusRingType() == FocusRingType::none) {
                auto field = std::dynamic_pointer_cast<TextField>(stop);
                ASSERT_TRUE(field) << "no ring and no editor";
                ASSERT_TRUE(field->currentEditor());
                EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus());
                continue;
            }
            EXPECT_EQ(window->focusRingView(), stop);
            // The ring is on the screen, in the accent's blue on the dark ground, once settled.
            const std::vector<unsigned> after = band();
            const auto ring = std::size_t(std::count_if(
                after.begin(), after.end(), [](unsigned p) { return int(p & 0xff) - int(p >> 16 & 0xff) > 100; }));
            // Most of the band: a ring all round, not a stray pixel.
            EXPECT_GT(ring, after.size() / 2) << ring << " of " << after.size() << " pixels";
            // Tab in a text view is a character of its text: the loop goes on from there by other keys.
            if (std::dynamic_pointer_cast<TextView>(stop))
                break;
            // A range slider's first Tab goes on to its upper end (its own test reads that ring).
            if (std::dynamic_pointer_cast<VURIV::RangeSlider>(stop)) {
                real::key("Tab");
                ASSERT_TRUE(real::settle());
                ASSERT_EQ(window->firstResponder(), stop);
            }
        }
    }
}

// The progress family's cancel buttons say what they did: the click is reported, the panel shows that
// its work was cancelled, and nothing is left to cancel.
TEST_F(GalleryRealInputTest, TheProgressCancelButtonsReportTheCancel)
{
    show("progress");
    auto ring = gallery->widgetAs<VURIV::CircularProgressCancelableControl>("ringCancel");
    auto panel = gallery->widgetAs<VURIV::ProgressPanelControl>("panelCancel");
    ASSERT_TRUE(ring && panel);
    const auto ringPoint = real::screenPoint(*ring->cancelButton());
    real::click(ringPoint);
    EXPECT_TRUE(logged("ringCancel cancel"));
    real::click(ringPoint);
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(std::count(gallery->log().lines().begin(), gallery->log().lines().end(), "ringCancel cancel"), 1);
    EXPECT_EQ(ring->progress(), 0);
    const auto buttonPoint = real::screenPoint(*panel->cancelButton());
    real::click(buttonPoint);
    EXPECT_TRUE(logged("panelCancel cancel"));
    EXPECT_TRUE(panel->isCanceled());

    // Cancelled work leaves nothing to cancel and no progress: a second click where the button was
    // reports nothing, and the bar shows no fill (its start looks as its end).
    real::click(buttonPoint);
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(std::count(gallery->log().lines().begin(), gallery->log().lines().end(), "panelCancel cancel"), 1);
    const auto& bar = *panel->progressIndicator();
    auto barShowsNoFill = [&] {
        const Rect b = bar.bounds();
        auto pixelAt = [&](double fraction) {
            const auto point = real::screenPoint(bar, { b.minX() + b.width() * fraction, b.midY() });
            const auto pixels = real::screenPixels(point.x, point.y, 1, 1);
            return pixels.empty() ? 0u : pixels.front();
        };
        return pixelAt(0.1) == pixelAt(0.97);
    };
    EXPECT_TRUE(test::spinMainLoopUntil(barShowsNoFill)) << "the bar still shows progress";
}

// The detached panel's window is resizable, as it says: a drag from its corner, where it has no frame
// of the window manager's, resizes it.
TEST_F(GalleryRealInputTest, TheDetachedPanelsWindowResizesFromItsCorner)
{
    show("panels");
    auto docked = gallery->widget("dockedPanel");
    ASSERT_TRUE(docked);
    // The manager's detach button, at the panel's top right.
    real::click(real::screenPoint(*docked, { 279, 131 }));
    ASSERT_TRUE(logged("panel detached"));
    std::shared_ptr<Window> detached;
    ASSERT_TRUE(test::spinMainLoopUntil([&] {
        for (const auto& window : Application::shared()->windows())
            if (std::dynamic_pointer_cast<VURIV::FocusablePanel>(window) && window->isVisible())
                detached = window;
        return detached != nullptr;
    }));
    ASSERT_TRUE(real::waitForWindow(*detached));
    ASSERT_TRUE(detached->isResizable());
    const Rect before = detached->frame();
    // From just inside the bottom-right corner (base coordinates run up), 60 right and 40 down.
    const auto corner = real::screenPoint(*detached, { before.width() - 2, 2 });
    // The pointer there is the diagonal one, neither the side's nor the bottom edge's.
    auto pointerAt = [&](real::ScreenPoint at) {
        real::moveTo(at);
        EXPECT_TRUE(real::settle());
        return real::pointerPicture();
    };
    const auto atCorner = pointerAt(corner);
    const auto atSide = pointerAt(real::screenPoint(*detached, { before.width() - 2, before.height() / 2 }));
    const auto atBottom = pointerAt(real::screenPoint(*detached, { before.width() / 2, 2 }));
    ASSERT_FALSE(atCorner.pixels.empty());
    EXPECT_FALSE(atCorner == atSide) << "the corner shows the left-right pointer";
    EXPECT_FALSE(atCorner == atBottom) << "the corner shows the up-down pointer";
    // The panel's title, as far below the window's top as before the resize.
    auto title = gallery->widget("panelTitle");
    ASSERT_TRUE(title);
    auto titleBelowTop = [&] {
        const auto server = real::serverWindow(*detached);
        return server ? real::screenPoint(*title, { 0, title->bounds().maxY() }).y - int(server->geometry.minY()) : -1;
    };
    const int titleBefore = titleBelowTop();
    real::drag(corner, { corner.x + 60, corner.y + 40 });
    ASSERT_TRUE(real::settle());
    EXPECT_TRUE(test::spinMainLoopUntil(
        [&] {
            const Rect after = detached->frame();
            return std::abs(after.width() - (before.width() + 60)) <= 2
                && std::abs(after.height() - (before.height() + 40)) <= 2;
        },
        10))
        << "the window is " << detached->frame().width() << " x " << detached->frame().height() << ", was "
        << before.width() << " x " << before.height();
    // Its top left stayed where it was.
    EXPECT_NEAR(detached->frame().minX(), before.minX(), 2);
    EXPECT_NEAR(detached->frame().maxY(), before.maxY(), 2);
    // The panel's controls kept to its top, not to the bottom of a panel grown empty above them: the
    // title shows where it was.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return titleBelowTop() == titleBefore; }, 5))
        << "the title is " << titleBelowTop() << " px below the window's top, was " << titleBefore;
    real::InkReading shown;
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return (shown = real::inkInside(*title)).ink > 10; }, 5)) << shown;
}

// The number field hands the keyboard to its stepper when an edit ends; its arrows are the field's, no
// stop of their own: Tab from the field goes to the next control, showing its ring, and Shift-Tab
// comes back to the field, its text selected on the screen, ready for keys.
TEST_F(GalleryRealInputTest, TabFromTheNumberFieldKeepsTheKeyboardWhereItShows)
{
    show("sliders");
    auto number = gallery->widgetAs<VURIV::NumberFieldStepper>("numberStepper");
    auto next = gallery->widget("kitSlider");
    ASSERT_TRUE(number && next);
    auto field = number->textField();
    auto window = gallery->window();
    ASSERT_TRUE(real::clickAndSettle(*field));
    ASSERT_TRUE(window->firstResponder() == field);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        real::key("Tab");
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(window->firstResponder() == next) << "the keyboard went to a stop that shows nothing";
        EXPECT_EQ(window->focusRingView(), next);
        real::key("Tab", real::shift);
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(window->firstResponder() == field);
        ASSERT_TRUE(field->currentEditor());
        EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus());
        // The whole text shows selected.
        EXPECT_TRUE(test::spinMainLoopUntil(
            [&] {
                const auto pixels = real::screenPixels(*field, field->bounds());
                return std::count_if(pixels.begin(), pixels.end(), [](unsigned p) {
                    return int(p & 0xff) - int(p >> 16 & 0xff) > 60;
                }) > 20;
            },
            3));
    }
    real::type("4");
    real::key("Return");
    EXPECT_TRUE(logged("numberStepper 4"));
}

// The portable panel goes back where it lay, under its heading and caption, whether its dock button
// or its window's closing brings it back: the screen shows the window as before it left.
TEST_F(GalleryRealInputTest, ThePortablePanelDocksBackWhereItLay)
{
    show("panels");
    auto panel = gallery->widget("dockedPanel");
    auto detach = gallery->widget("panelDetach");
    ASSERT_TRUE(panel && detach);
    auto window = gallery->window();
    const Rect docked = panel->frame();
    // The heading and caption above the panel, and the panel.
    const Rect shown = window->contentView()->bounds();
    auto screen = [&] { return real::screenPixels(*window->contentView(), shown); };
    real::moveTo(real::screenPoint(*window->contentView(), { 5, 5 }));
    ASSERT_TRUE(real::settle());
    const auto before = screen();
    ASSERT_FALSE(before.empty());
    for (const bool byClosing : { false, true }) {
        SCOPED_TRACE(byClosing ? "closing its window" : "its dock button");
        real::click(real::screenPoint(*detach));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->window() && panel->window() != window; }));
        auto own = panel->window();
        ASSERT_TRUE(real::waitForWindow(*own));
        // Made larger from its corner first: the window's size is not the panel's.
        const Rect detachedFrame = own->frame();
        const auto corner = real::screenPoint(*own, { detachedFrame.width() - 2, 2 });
        real::drag(corner, { corner.x + 80, corner.y + 50 });
        // The whole drag handled: the dock button is clicked where it lies once the window has its
        // final size, not where it lay on the way.
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntil(
            [&] {
                return std::abs(own->frame().width() - (detachedFrame.width() + 80)) <= 2
                    && std::abs(own->frame().height() - (detachedFrame.height() + 50)) <= 2;
            },
            10))
            << own->frame();
        own->layoutIfNeeded();
        if (byClosing)
            own->performClose();
        else
            real::click(real::screenPoint(*detach));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->window() == window; }));
        EXPECT_EQ(panel->frame(), docked);
        real::focusWindow(*window);
        real::moveTo(real::screenPoint(*window->contentView(), { 5, 5 }));
        ASSERT_TRUE(real::settle());
        std::size_t differing = 0;
        EXPECT_TRUE(test::spinMainLoopUntil(
            [&] {
                const auto after = screen();
                differing = 0;
                for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
                    differing += before[i] != after[i] ? 1 : 0;
                return after.size() == before.size() && differing < before.size() / 200;
            },
            5))
            << differing << " of " << before.size() << " pixels differ from the window before the panel left";
    }
    EXPECT_TRUE(gallery->log().contains("panel docked"));
}

// Each control a person uses says what happened in the report, as every other control of the gallery
// does: a click or an edit that reports nothing leaves the person wondering whether it worked.
TEST_F(GalleryRealInputTest, EveryControlReportsWhatItsUseDid)
{
    struct Step {
        const char* widget;
        Point at; // a point in the widget as a fraction of its size (x right, y from its top)
        const char* typed; // then typed, when set ("\t" for Tab)
        const char* reported; // nothing: nothing new is reported
        std::optional<Point> dragTo = {}; // a drag from `at` to there, in place of a click
        int notches = 0; // wheel notches at `at`, in place of a click
    };
    struct Case {
        const char* family;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "buttons",
            {
                { "grid", { 0.75, 0.25 }, nullptr, "grid Beats" },
                { "resettable", { 0.3, 0.5 }, nullptr, "resettable 1" },
                { "resettableReset", { 0.5, 0.5 }, nullptr, "resettable reset" },
                { "imageButtonOn", { 0.5, 0.5 }, nullptr, "imageButtonOn 0" },
                { "imageButtonDisclosure", { 0.5, 0.5 }, nullptr, "imageButtonDisclosure 1" },
                { "imageGradient", { 0.5, 0.5 }, nullptr, "imageGradient 1" },
                { "hudCloseButton", { 0.5, 0.5 }, nullptr, "hudClose close" },
            } },
        { "segmented", { { "tabs", { 5.0 / 6, 0.1 }, nullptr, "tabs Blue" } } },
        { "tables", { { "libraryTable", { 0.5, 0.1 }, nullptr, "libraryTable 0" } } },
        { "text",
            {
                // A text view's edit is reported once it ends, not at each key.
                { "textView", { 0.5, 0.5 }, "ab", nullptr },
                { "keywordView", { 0.5, 0.5 }, nullptr, "textView ab" },
                { "muvTextField", { 0.9, 0.5 }, "Hat\t", "muvTextField Hat" },
                { "recentSearch", { 0.5, 0.5 }, "hat\t", "recentSearch hat" },
            } },
        { "views",
            {
                { "scrubber", { 0.25, 0.5 }, nullptr, "scrubber ", Point { 0.5, 0.5 } },
                { "selection", { 0.5, 0.5 }, nullptr, "selection 40-120" },
                { "selectionStrip", { 0.05, 0.5 }, nullptr, "selection none" },
                { "navigation", { 0.5, 0.1 }, nullptr, "navigation Library" },
                { "split", { 0.5, 0.5 }, nullptr, "split " },
                { "thumbnails", { 0.5, 0.5 }, nullptr, "thumbnails scrolled to ", std::nullopt, 2 },
            } },
        { "sliders",
            {
                // The report reads as the slider's own text does.
                { "baseSlider", { 0.25, 0.5 }, nullptr, "baseSlider " },
                { "rangeSlider", { 0.8, 0.5 }, nullptr, "rangeSlider 0.1-" },
                { "baseSliderTicks", { 0.75, 0.5 }, nullptr, "baseSliderTicks " },
                // A click on a knob is one use, reported once.
                { "knob", { 0.5, 0.5 }, nullptr, "knob 0.7" },
                { "knobPan", { 0.5, 0.5 }, nullptr, "knobPan -0.5" },
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        show(c.family);
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.widget);
            auto widget = gallery->widget(step.widget);
            ASSERT_TRUE(widget);
            const Rect b = widget->bounds();
            const double y
                = widget->isFlipped() ? b.minY() + b.height() * step.at.y : b.maxY() - b.height() * step.at.y;
            auto at = real::screenPoint(*widget, { b.minX() + b.width() * step.at.x, y });
            const auto before = gallery->log().lines().size();
            if (auto split = std::dynamic_pointer_cast<SplitView>(widget)) {
                // Its divider, wherever the panes' proportions put it, dragged 20 points left.
                const Rect divider = split->rectOfDivider(0);
                at = real::screenPoint(*widget, { divider.midX(), divider.midY() });
                real::drag(at, real::screenPoint(*widget, { divider.midX() - 20, divider.midY() }));
            } else if (step.dragTo) {
                const double toY = widget->isFlipped() ? b.minY() + b.height() * step.dragTo->y
                                                       : b.maxY() - b.height() * step.dragTo->y;
                real::drag(at, real::screenPoint(*widget, { b.minX() + b.width() * step.dragTo->x, toY }));
            } else if (step.notches) {
                real::scroll(at, step.notches);
            } else {
                real::click(at);
            }
            ASSERT_TRUE(real::settle());
            // The text, then Tab where it ends with one.
            if (const std::string typed = step.typed ? step.typed : ""; !typed.empty()) {
                const auto tab = typed.find('\t');
                real::type(typed.substr(0, tab));
                if (tab != std::string::npos)
                    real::key("Tab");
            }
            // The lines this step brought that start so.
            auto broughtStarting = [&](const std::string& start) {
                const auto& lines = gallery->log().lines();
                return std::count_if(lines.begin() + std::ptrdiff_t(std::min(before, lines.size())), lines.end(),
                    [&](const std::string& line) { return line.rfind(start, 0) == 0; });
            };
            if (!step.reported) {
                test::spinMainLoop(0.2);
                EXPECT_EQ(broughtStarting(std::string(step.widget) + " "), 0)
                    << ::testing::PrintToString(gallery->log().lines());
                continue;
            }
            // Once.
            const std::string reported = step.reported;
            auto brought = [&] { return broughtStarting(reported); };
            EXPECT_TRUE(test::spinMainLoopUntil([&] { return brought() > 0; }))
                << "last: " << (gallery->log().lines().empty() ? "" : gallery->log().lines().back());
            test::spinMainLoop(0.4);
            EXPECT_EQ(brought(), 1) << ::testing::PrintToString(gallery->log().lines());
        }
    }
    // What the sliders reported is what their texts read.
    const auto base = lastLineStartingWith("baseSlider ");
    EXPECT_EQ(base, "baseSlider " + std::string(gallery->widgetAs<VURIV::BaseSlider>("baseSlider")->stringValue()));
    auto range = gallery->widgetAs<VURIV::RangeSlider>("rangeSlider");
    const auto tapered = range->taperedValue();
    EXPECT_EQ(lastLineStartingWith("rangeSlider "),
        "rangeSlider " + VURIV::RangeSlider::valueText(tapered.lowerBound, range->decimalPlaces()) + "-"
            + VURIV::RangeSlider::valueText(tapered.upperBound, range->decimalPlaces()));
    EXPECT_NE(VURIV::RangeSlider::valueText(tapered.lowerBound, range->decimalPlaces()),
        VURIV::RangeSlider::valueText(tapered.upperBound, range->decimalPlaces()));
}

// The popovers' check boxes, the multiple-select rows and the buttons under a list report each click; Escape closes
// each popover, the action view's too, whose owner closes it otherwise, and gives the keyboard back to the window; a
// popover that Escape leaves open goes at its button's next click.
TEST_F(GalleryRealInputTest, ThePopoversReportTheirItemsAndCloseAsTheirBehaviourSays)
{
    struct Case {
        const char* button;
        const char* item; // the item clicked in the popover
        const char* reported;
        bool closesOnEscape;
    };
    const Case cases[] = {
        { "popoverPopUp", "Loop", "popoverPopUp Loop 1", true },
        { "multipleSelect", "Bass", "multipleSelect Bass", true },
        { "multipleSelectOptions", "Snare", "multipleSelectOptions Snare", true },
        { "multipleSelectOptions", "Select All", "multipleSelectOptions Kick, Snare", true },
        { "multipleSelectOptions", "Clear", "multipleSelectOptions none", true },
        { "viewPopUp", "Mute", "viewPopUp Mute 1", true },
        { "actionView", "Metronome", "actionView Metronome 1", true },
    };
    show("popups");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto button = gallery->widget(c.button);
        ASSERT_TRUE(button);
        std::shared_ptr<VURIV::ViewPopUpViewController> controller;
        std::shared_ptr<View> item = gallery->widget(std::string(c.button) + " " + c.item);
        if (auto popover = std::dynamic_pointer_cast<VURIV::PopoverPopUpButton>(button))
            controller = popover->viewController();
        else if (auto view = std::dynamic_pointer_cast<VURIV::ViewPopUpButton>(button))
            controller = view->viewController();
        else if (auto action = std::dynamic_pointer_cast<VURIV::ActionViewPopUpButton>(button))
            controller = action->viewController();
        if (auto multiple = std::dynamic_pointer_cast<VURIV::MultipleSelectViewPopUpButton>(button)) {
            for (const auto& row : multiple->buttons())
                if (row->title() == c.item)
                    item = row;
            for (const auto& under :
                { multiple->controller()->clearButton(), multiple->controller()->selectAllButton() })
                if (under && under->title() == c.item)
                    item = under;
        }
        ASSERT_TRUE(controller && item);

        real::click(real::screenPoint(*button));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return controller->isShown(); }));
        ASSERT_TRUE(real::waitForWindow(*controller->popoverWindow()));
        // Whole on the screen, though the window lies at the screen's left edge.
        const auto placed = real::serverWindow(*controller->popoverWindow());
        ASSERT_TRUE(placed);
        EXPECT_TRUE(Rect(0, 0, 1366, 768).contains(placed->geometry)) << placed->geometry;
        ASSERT_TRUE(real::clickAndSettle(*item));
        EXPECT_TRUE(logged(c.reported));
        real::key("Escape");
        if (c.closesOnEscape) {
            EXPECT_TRUE(test::spinMainLoopUntil([&] { return !controller->isShown(); }));
            EXPECT_TRUE(test::spinMainLoopUntil([&] { return real::hasInputFocus(*gallery->window()); }));
            continue;
        }
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
        EXPECT_TRUE(controller->isShown());
        real::click(real::screenPoint(*button));
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return !controller->isShown(); }));
    }
}

// The image menu reports each choice, by a click on its item or by Return on the choice it opens on, as
// every other control does: Reload chosen twice, which reloads twice, is reported twice.
TEST_F(GalleryRealInputTest, TheImageMenuReportsEachChoice)
{
    show("popups");
    auto button = gallery->widget("imageMenu");
    ASSERT_TRUE(button);
    const auto reloads = [&] {
        const auto& lines = gallery->log().lines();
        return std::count(lines.begin(), lines.end(), "imageMenu Reload");
    };
    for (const bool byKey : { false, true }) {
        SCOPED_TRACE(byKey ? "Return" : "a click");
        const auto before = reloads();
        real::WhenAMenuOpens choose([&](const std::vector<real::OpenMenuItem>& items) {
            if (byKey) {
                real::key("Return");
                return;
            }
            const auto reload
                = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.title == "Reload"; });
            ASSERT_NE(reload, items.end());
            real::click(reload->centre());
        });
        real::click(real::screenPoint(*button));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return choose.openedCount() == 1; }));
        ASSERT_TRUE(real::settle());
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return reloads() == before + 1; }))
            << ::testing::PrintToString(gallery->log().lines());
    }
}

// Escape in a field being edited sends nothing: a field that throws the edit away shows its old text
// again and its target never hears of the new one, even when the edit then ends by Tab; the other
// fields and the text view keep their text and report nothing at the Escape. The typed text is longer
// than each field, in the gallery's dark look.
TEST_F(GalleryRealInputTest, EscapeInAnEditSendsNothing)
{
    struct Case {
        const char* widget;
        const char* textBefore; // what the field shows again after Escape, when it throws the edit away
    };
    const Case cases[] = {
        { "editableField", "Rename me" },
        { "field", nullptr },
        { "searchField", nullptr },
        { "recentSearch", nullptr },
        { "textView", nullptr },
    };
    const std::string typed = "Gone with a name far longer than the field";
    show("text");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget);
        auto widget = gallery->widget(c.widget);
        ASSERT_TRUE(widget);
        const real::InkReading before = real::inkInside(*widget);
        ASSERT_TRUE(real::clickAndSettle(*widget));
        real::key("a", real::control);
        real::type(typed);
        ASSERT_TRUE(real::settle());
        const auto reported = gallery->log().lines().size();
        real::key("Escape");
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
        EXPECT_EQ(gallery->log().lines().size(), reported) << "reported: " << gallery->log().lines().back();
        if (!c.textBefore)
            continue;
        auto field = std::dynamic_pointer_cast<TextField>(widget);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->stringValue(), c.textBefore);
        // The screen shows the old text again: as many text pixels as before the edit.
        real::InkReading after;
        EXPECT_TRUE(test::spinMainLoopUntil(
            [&] {
                after = real::inkInside(*widget);
                return std::abs(after.ink - before.ink) <= before.ink / 5 + 4;
            },
            5))
            << "after: " << after << "; before: " << before;
        real::key("Tab");
        ASSERT_TRUE(real::settle());
        ASSERT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
        for (const auto& line : gallery->log().lines())
            EXPECT_EQ(line.find("Gone"), std::string::npos) << line;
    }
}
