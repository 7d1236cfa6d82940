// The gallery's windows driven as a person would: real pointer and key events through the X server,
// taking the toolkit's own input path, reaching the widgets' actions.
#include "WidgetGallery/Gallery.hpp"

#include "VURIV/Controls/ThumbnailSelector/ThumbnailSelectorView.hpp"
#include "VURIV/InterfaceClasses.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/PopUpButton.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"
#include "Platform/AppKit/Slider.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
namespace real = platform::test::real;

namespace {

class GalleryRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        VURIV::registerClasses();
    }
    void TearDown() override
    {
        gallery.reset();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    // Shows a family's window and gives it the keyboard.
    void show(const std::string& family)
    {
        auto* found = WidgetGallery::familyNamed(family);
        ASSERT_TRUE(found);
        gallery = WidgetGallery::GalleryWindow::make(*found);
        ASSERT_TRUE(real::showAndFocus(*gallery->window()));
    }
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

    std::unique_ptr<WidgetGallery::GalleryWindow> gallery;
};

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
        real::click(real::screenPoint(*opener));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return gallery->window()->attachedSheet() != nullptr; }));
        auto sheet = gallery->window()->attachedSheet();
        ASSERT_TRUE(real::waitForWindow(*sheet));
        real::focusWindow(*sheet);
        ASSERT_TRUE(real::settle());
        real::key(c.key);
        ASSERT_TRUE(logged(c.answer));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return gallery->window()->attachedSheet() == nullptr; }));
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
