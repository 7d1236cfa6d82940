#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class FlippedDocument : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

// A clip view whose scrollable area reaches 100 points below the document.
class TallerClipView : public ClipView {
public:
    Rect documentRect() const override
    {
        Rect rect = ClipView::documentRect();
        rect.size.height += 100;
        return rect;
    }
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = Application::shared();
        window = Window::make(Rect(100, 100, 300, 200), { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 300, 200)));
        scrollView = std::make_shared<ScrollView>(Rect(0, 0, 200, 100));
        window->contentView()->addSubview(scrollView);
        scrollView->setHasVerticalScroller(true);
        scrollView->setHasHorizontalScroller(true);
        scrollView->setAutohidesScrollers(true);
        scrollView->setScrollerStyle(ScrollerStyle::legacy);
        document = std::make_shared<FlippedDocument>(Rect(0, 0, 400, 1000));
        scrollView->setDocumentView(document);
        window->makeKeyAndOrderFront();
    }
    void TearDown() override { window->close(); }

    // A wheel event over the scroll view's middle.
    void wheel(double dx, double dy, bool precise = false)
    {
        app->sendEvent(Event::scrollEvent({ 100, 50 }, {}, Event::uptime(), window->windowNumber(), dx, dy, precise));
    }
    Point position() const { return scrollView->documentVisibleRect().origin; }

    std::shared_ptr<Application> app;
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<FlippedDocument> document;
};

TEST_F(ScrollViewTest, ScrollersShowOnlyWhereTheDocumentDoesNotFit)
{
    EXPECT_FALSE(scrollView->verticalScroller()->isHidden());
    EXPECT_FALSE(scrollView->horizontalScroller()->isHidden());
    EXPECT_EQ(scrollView->contentSize(), Size(200 - 15, 100 - 15));

    document->setFrameSize({ 150, 1000 });
    EXPECT_FALSE(scrollView->verticalScroller()->isHidden());
    EXPECT_TRUE(scrollView->horizontalScroller()->isHidden());
    EXPECT_EQ(scrollView->contentSize(), Size(185, 100));

    document->setFrameSize({ 150, 80 });
    EXPECT_TRUE(scrollView->verticalScroller()->isHidden());
    EXPECT_EQ(scrollView->contentSize(), Size(200, 100));
}

// Overlay scrollers that hide automatically leave the content its whole area, stay hidden while it
// is idle, show over its edge while it scrolls and hide again a moment later.
TEST_F(ScrollViewTest, OverlayScrollersShowOnlyWhileTheContentScrolls)
{
    scrollView->setScrollerStyle(ScrollerStyle::overlay);
    EXPECT_EQ(scrollView->contentSize(), Size(200, 100));
    EXPECT_TRUE(scrollView->verticalScroller()->isHidden());
    EXPECT_TRUE(scrollView->horizontalScroller()->isHidden());

    wheel(0, -3);
    EXPECT_EQ(position(), Point(0, 30));
    EXPECT_FALSE(scrollView->verticalScroller()->isHidden());
    EXPECT_FALSE(scrollView->horizontalScroller()->isHidden());
    EXPECT_EQ(scrollView->contentSize(), Size(200, 100));
    // Over the content's edges: the right-hand column and the bottom row.
    EXPECT_EQ(scrollView->verticalScroller()->frame(), Rect(185, 15, 15, 85));
    EXPECT_EQ(scrollView->horizontalScroller()->frame(), Rect(0, 0, 185, 15));

    EXPECT_TRUE(test::spinMainLoopUntil([&] { return scrollView->verticalScroller()->isHidden(); }, 10));
    EXPECT_TRUE(scrollView->horizontalScroller()->isHidden());

    // Along an axis where the document fits, no scroller shows even while scrolling.
    document->setFrameSize({ 150, 1000 });
    wheel(0, -1);
    EXPECT_FALSE(scrollView->verticalScroller()->isHidden());
    EXPECT_TRUE(scrollView->horizontalScroller()->isHidden());
}

TEST_F(ScrollViewTest, WheelScrollsAlongThePredominantAxisAndStopsAtTheEnds)
{
    scrollView->setUsesPredominantAxisScrolling(true);
    struct Case {
        double dx, dy;
        bool precise;
        Point expected;
    } cases[] = {
        { 0, -3, false, { 0, 30 } }, // three lines down
        { -2, -5, false, { 0, 80 } }, // mostly down: the sideways part is dropped
        { -7, 2, true, { 7, 80 } }, // mostly sideways, precise deltas are points
        { 0, 50, true, { 7, 30 } },
        { 0, 1000, false, { 7, 0 } }, // clamped at the top
        { 0, -1000, false, { 7, 1000 - 85 } }, // and at the bottom
        { -1000, 0, false, { 400 - 185, 915 } },
    };
    for (auto& c : cases) {
        wheel(c.dx, c.dy, c.precise);
        EXPECT_EQ(position(), c.expected) << c.dx << ", " << c.dy;
    }
    EXPECT_DOUBLE_EQ(scrollView->verticalScroller()->doubleValue(), 1);
    EXPECT_DOUBLE_EQ(scrollView->horizontalScroller()->doubleValue(), 1);
}

TEST_F(ScrollViewTest, WithoutPredominantAxisBothAxesMove)
{
    wheel(-2, -5);
    EXPECT_EQ(position(), Point(20, 50));
}

TEST_F(ScrollViewTest, DraggingTheScrollerKnobScrolls)
{
    auto scroller = scrollView->verticalScroller();
    const Rect knob = scroller->knobRect();
    auto at = [&](Point p) { return scroller->convertPointToView(p, nullptr); };
    const Point grab { knob.midX(), knob.midY() };
    app->sendEvent(Event::mouseEvent(EventType::leftMouseDown, at(grab), {}, Event::uptime(), window->windowNumber()));
    // Down to the end of the track.
    app->sendEvent(Event::mouseEvent(
        EventType::leftMouseDragged, at({ grab.x, grab.y + 500 }), {}, Event::uptime(), window->windowNumber()));
    app->sendEvent(Event::mouseEvent(
        EventType::leftMouseUp, at({ grab.x, grab.y + 500 }), {}, Event::uptime(), window->windowNumber()));
    EXPECT_EQ(position().y, 915);
}

TEST_F(ScrollViewTest, AReplacementClipViewWidensTheScrollableArea)
{
    scrollView->setContentView(std::make_shared<TallerClipView>());
    EXPECT_EQ(scrollView->documentView(), document);
    EXPECT_EQ(document->enclosingScrollView(), scrollView);
    scrollView->scrollToPoint({ 0, 5000 });
    EXPECT_EQ(scrollView->contentView()->bounds().origin.y, 1100 - 85);
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesByTheLeastAmount)
{
    auto clip = scrollView->contentView();
    EXPECT_FALSE(clip->scrollRectToVisible(Rect(10, 10, 20, 20)));
    EXPECT_TRUE(clip->scrollRectToVisible(Rect(0, 200, 20, 20)));
    EXPECT_EQ(position(), Point(0, 220 - 85));
    EXPECT_TRUE(clip->scrollRectToVisible(Rect(0, 50, 20, 20)));
    EXPECT_EQ(position(), Point(0, 50));
}

TEST_F(ScrollViewTest, MagnificationStaysOff)
{
    scrollView->setAllowsMagnification(true);
    EXPECT_EQ(scrollView->magnification(), 1);
}

} // namespace

// A wheel mouse has no sideways wheel: over a view that scrolls only sideways its wheel moves the
// view sideways. Precise (trackpad) deltas keep their axes.
TEST_F(ScrollViewTest, AWheelOverASidewaysOnlyViewScrollsItSideways)
{
    scrollView->setHasVerticalScroller(false);
    wheel(0, -3);
    EXPECT_EQ(position(), Point(30, 0));
    wheel(0, -3, true);
    EXPECT_EQ(position(), Point(30, 0));
}
