#include "VURIV/Views/MUVScrollView.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;
using namespace VURIV;
using ScrollEvent = MUVScrollView::Event;

namespace {

// Counts the wheel events that reach it from the scroll view inside.
class WheelCatcher : public View {
public:
    using View::View;
    int wheels = 0;
    void scrollWheel(const platform::Event&) override { ++wheels; }
};

// A 200 × 100 scroll view over a 1000 × 400 document, inside a parent that catches passed-on wheels.
struct ScrollFixture {
    std::shared_ptr<WheelCatcher> parent = std::make_shared<WheelCatcher>(Rect(0, 0, 300, 200));
    std::shared_ptr<MUVScrollView> scrollView = std::make_shared<MUVScrollView>(Rect(0, 0, 200, 100));
    std::shared_ptr<View> document = std::make_shared<View>(Rect(0, 0, 1000, 400));
    std::vector<ScrollEvent> events;

    explicit ScrollFixture(bool scrollers = true)
    {
        parent->addSubview(scrollView);
        scrollView->setDocumentView(document);
        if (!scrollers) {
            scrollView->setHasHorizontalScroller(false);
            scrollView->setHasVerticalScroller(false);
        }
        scrollView->setEventHandler([this](const ScrollEvent& event) { events.push_back(event); });
    }
    Point origin() const { return scrollView->contentView()->bounds().origin; }
    void wheel(ModifierFlags flags, double dx, double dy)
    {
        scrollView->scrollWheel(*platform::Event::scrollEvent({ 10, 10 }, flags, 0, 0, dx, dy, true));
    }
};

} // namespace

TEST(MUVScrollView, IsSetUpForDarkLayerDrawnContent)
{
    ScrollFixture f;
    auto& view = *f.scrollView;
    EXPECT_TRUE(view.scrollingEnabled());
    EXPECT_TRUE(view.wantsLayer());
    EXPECT_EQ(view.horizontalScrollElasticity(), ScrollElasticity::none);
    EXPECT_EQ(view.verticalScrollElasticity(), ScrollElasticity::none);
    EXPECT_TRUE(view.hasHorizontalScroller() && view.hasVerticalScroller() && view.autohidesScrollers());
    EXPECT_FALSE(view.drawsBackground());
    EXPECT_EQ(view.borderType(), BorderType::noBorder);
}

TEST(MUVScrollView, WheelRulesMatchTheExactModifierSet)
{
    const auto command = ModifierFlags::command, control = ModifierFlags::control, shift = ModifierFlags::shift,
               option = ModifierFlags::option;
    struct Case {
        const char* name;
        ModifierFlags flags;
        Point moved; // of the visible origin, after a wheel step of (0, -10)
        std::optional<ScrollEvent::Kind> zoom;
    };
    const Case cases[] = {
        { "none", {}, { 0, -10 }, std::nullopt },
        { "command turns the axis", command, { 10, 0 }, std::nullopt },
        { "command-shift is plain", command | shift, { 0, -10 }, std::nullopt },
        { "option is plain", option, { 0, -10 }, std::nullopt },
        { "control-option is plain", control | option, { 0, -10 }, std::nullopt },
        { "control zooms horizontally", control, { 0, 0 }, ScrollEvent::Kind::horizontalZoom },
        { "control-shift zooms vertically", control | shift, { 0, 0 }, ScrollEvent::Kind::verticalZoom },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollFixture f;
        f.scrollView->scroll({ 100, 100 }, 0);
        const Point before = f.origin();
        ASSERT_EQ(before, Point(100, 100));
        f.events.clear();
        f.wheel(c.flags, 0, -10);
        EXPECT_EQ(f.origin(), Point(before.x + c.moved.x, before.y + c.moved.y));
        EXPECT_EQ(f.parent->wheels, 0);
        if (c.zoom) {
            ASSERT_EQ(f.events.size(), 1u);
            EXPECT_EQ(f.events[0].kind, *c.zoom);
            EXPECT_DOUBLE_EQ(f.events[0].value, -0.01);
        } else {
            EXPECT_TRUE(f.events.empty());
        }
    }
    // Command turns horizontal movement vertical too.
    ScrollFixture f;
    f.scrollView->scroll({ 100, 100 }, 0);
    f.wheel(command, -10, 0);
    EXPECT_EQ(f.origin(), Point(100, 90));
}

TEST(MUVScrollView, SwitchedOffOrWithoutAHandlerTheWheelDoesNothingAtAll)
{
    ScrollFixture f;
    f.scrollView->scroll({ 100, 100 }, 0);
    f.scrollView->setScrollingEnabled(false);
    f.wheel({}, 0, -10);
    EXPECT_EQ(f.origin(), Point(100, 100));
    EXPECT_EQ(f.parent->wheels, 0);

    f.scrollView->setScrollingEnabled(true);
    f.scrollView->setEventHandler(nullptr);
    f.wheel(ModifierFlags::control, 0, -10);
    f.wheel(ModifierFlags::control | ModifierFlags::shift, 0, -10);
    EXPECT_EQ(f.origin(), Point(100, 100));
    EXPECT_EQ(f.parent->wheels, 0);
}

TEST(MUVScrollView, ReportsEverySizeRequestAndMouseDownsFirst)
{
    ScrollFixture f;
    f.scrollView->setFrameSize({ 200, 100 });
    f.scrollView->setFrameSize({ 250, 100 });
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_EQ(f.events[0].kind, ScrollEvent::Kind::sizeChanged);
    EXPECT_EQ(f.events[0].size, Size(200, 100));
    EXPECT_EQ(f.events[1].size, Size(250, 100));
    auto down = platform::Event::mouseEvent(EventType::leftMouseDown, { 5, 5 }, {}, 0, 0);
    f.scrollView->mouseDown(*down);
    ASSERT_EQ(f.events.size(), 3u);
    EXPECT_EQ(f.events[2].kind, ScrollEvent::Kind::mouseDown);
    EXPECT_EQ(f.events[2].event, down);
}

TEST(MUVScrollView, UpdateScrollAlignsLeftOrCentreAndOnlyWhenNeeded)
{
    using Alignment = MUVScrollView::ScrollAlignment;
    struct Case {
        double position;
        Alignment alignment;
        bool onlyIfNeeded;
        double x; // the visible x afterwards; it starts at 300, 200 wide
    };
    const Case cases[] = {
        { 500, Alignment::center, false, 400 },
        { 450, Alignment::left, false, 450 },
        { 350, Alignment::left, true, 300 }, // inside: nothing moves
        { 301, Alignment::center, true, 300 },
        { 300, Alignment::center, true, 200 }, // on the left edge: not visible
        { 500, Alignment::left, true, 500 }, // on the right edge: not visible
        { 100, Alignment::left, true, 100 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        ScrollFixture f(false);
        f.scrollView->scroll({ 300, 50 }, 0);
        ASSERT_EQ(f.scrollView->documentVisibleRect(), Rect(300, 50, 200, 100));
        f.scrollView->updateScroll(c.position, c.alignment, c.onlyIfNeeded);
        EXPECT_EQ(f.origin(), Point(c.x, 50));
    }
}

TEST(MUVScrollView, TimedScrollsMoveOnTheAnimationClockAndOthersAtOnce)
{
    Application::shared();
    ScrollFixture f(false);
    f.scrollView->scroll({ 100, 0 }, 0);
    EXPECT_EQ(f.origin(), Point(100, 0));
    f.scrollView->scroll({ 200, 0 }, -1);
    EXPECT_EQ(f.origin(), Point(200, 0));

    const auto saved = AnimationClock::shared();
    auto clock = std::make_shared<ManualAnimationClock>();
    clock->setNow(10);
    AnimationClock::setShared(clock);
    f.scrollView->scroll({ 600, 0 }, 0.5);
    EXPECT_EQ(f.origin(), Point(200, 0));
    clock->setNow(10.25);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return f.origin().x > 200; }));
    EXPECT_LT(f.origin().x, 600);
    clock->setNow(10.6);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !f.scrollView->contentView()->isAnimatingScroll(); }));
    EXPECT_EQ(f.origin(), Point(600, 0));
    AnimationClock::setShared(saved);
}
