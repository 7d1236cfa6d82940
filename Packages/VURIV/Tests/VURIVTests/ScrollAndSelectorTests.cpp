/*
 * Tests how MUVScrollView handles wheel steps, size and mouse-down reports, and aligned and timed
 * scrolls, and how HorizontalButtonSelector lays out its buttons, selects them and sends its
 * action. ScrollFixture places a scroll view in a WheelCatcher parent and records every event the
 * scroll view reports into a vector through its event handler. Each case builds a fresh fixture,
 * so no state carries over between cases. The selector tests count delivered actions with
 * SelectionReceiver, either along the responder chain or at an explicit target. Tests that spin
 * the main loop or swap the animation clock first call Application::shared(), and the clock test
 * puts back the clock it replaced.
 */
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Controls/HorizontalButtonSelector/HorizontalButtonSelector.hpp"
#include "VURIV/Views/MUVScrollView.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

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
    // Tests assert this stays zero, meaning the scroll view passed no wheel on to its superview.
    int wheels = 0;
    void scrollWheel(const platform::Event&) override { ++wheels; }
};

// A 200 × 100 scroll view over a 1000 × 400 document, inside a parent that catches passed-on wheels.
struct ScrollFixture {
    std::shared_ptr<WheelCatcher> parent = std::make_shared<WheelCatcher>(Rect(0, 0, 300, 200));
    std::shared_ptr<MUVScrollView> scrollView = std::make_shared<MUVScrollView>(Rect(0, 0, 200, 100));
    std::shared_ptr<View> document = std::make_shared<View>(Rect(0, 0, 1000, 400));
    // Every event the scroll view reports, in arrival order; cases clear it before the step they
    // measure.
    std::vector<ScrollEvent> events;

    // Passing false removes both scrollers; the alignment cases that use it then assert that the
    // visible rect is the full 200 × 100.
    explicit ScrollFixture(bool scrollers = true)
    {
        parent->addSubview(scrollView);
        scrollView->setDocumentView(document);
        if (!scrollers) {
            scrollView->setHasHorizontalScroller(false);
            scrollView->setHasVerticalScroller(false);
        }
        // The handler captures this, so the fixture must stay where it was built; a copied or
        // moved fixture would still feed the original's vector.
        scrollView->setEventHandler([this](const ScrollEvent& event) { events.push_back(event); });
    }
    // The content view's bounds origin is the scrolled position, in document points, that the
    // tests compare.
    Point origin() const { return scrollView->contentView()->bounds().origin; }
    void wheel(ModifierFlags flags, double dx, double dy)
    {
        // The wheel is handed straight to the scroll view rather than routed through a window,
        // always at (10, 10) with only the modifiers and deltas varying.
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
    // No elasticity on either axis, so the view does not bounce past the document's edges.
    EXPECT_EQ(view.horizontalScrollElasticity(), ScrollElasticity::none);
    EXPECT_EQ(view.verticalScrollElasticity(), ScrollElasticity::none);
    EXPECT_TRUE(view.hasHorizontalScroller() && view.hasVerticalScroller() && view.autohidesScrollers());
    EXPECT_FALSE(view.drawsBackground());
    EXPECT_EQ(view.borderType(), BorderType::noBorder);
}

// Each rule applies only to its exact modifier set; adding shift or option to command or control
// falls back to plain scrolling.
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
        // Starting at (100, 100) leaves room to move in every direction, since the origin can
        // reach at most (800, 300) for a 200 × 100 view over 1000 × 400.
        f.scrollView->scroll({ 100, 100 }, 0);
        const Point before = f.origin();
        ASSERT_EQ(before, Point(100, 100));
        // Only the events caused by the wheel step below are counted.
        f.events.clear();
        f.wheel(c.flags, 0, -10);
        // Plain: dy −10 gives (100, 90); with command the same step gives (110, 100), so the
        // vertical delta becomes horizontal with its sign flipped.
        EXPECT_EQ(f.origin(), Point(before.x + c.moved.x, before.y + c.moved.y));
        // No case passes the wheel on, not even the zoom cases.
        EXPECT_EQ(f.parent->wheels, 0);
        if (c.zoom) {
            ASSERT_EQ(f.events.size(), 1u);
            EXPECT_EQ(f.events[0].kind, *c.zoom);
            // A wheel dy of −10 is reported as a zoom value of −0.01.
            EXPECT_DOUBLE_EQ(f.events[0].value, -0.01);
        } else {
            EXPECT_TRUE(f.events.empty());
        }
    }
    // Command turns horizontal movement vertical too.
    ScrollFixture f;
    f.scrollView->scroll({ 100, 100 }, 0);
    f.wheel(command, -10, 0);
    // dx −10 turns into a vertical move from y 100 to 90.
    EXPECT_EQ(f.origin(), Point(100, 90));
}

// With scrolling switched off, a plain wheel moves nothing. Without a handler, the control wheels
// that would zoom neither scroll nor reach the parent.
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

// Setting the size the view already has (200 × 100) is still reported, so a report is sent for
// each request and not only for changes. A mouse-down is reported with the very event object
// passed in.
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

// The visible span starts as x 300 to 500. Centering on 500 gives 500 − 100 = 400. With
// onlyIfNeeded, positions strictly inside the span (350, 301) leave it alone, but both edges count
// as not visible: 300 centred gives 200, and 500 aligned left gives 500.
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
        // y is 50, and each case expects it unchanged, because updateScroll moves only the
        // horizontal position.
        f.scrollView->scroll({ 300, 50 }, 0);
        ASSERT_EQ(f.scrollView->documentVisibleRect(), Rect(300, 50, 200, 100));
        f.scrollView->updateScroll(c.position, c.alignment, c.onlyIfNeeded);
        EXPECT_EQ(f.origin(), Point(c.x, 50));
    }
}

TEST(MUVScrollView, TimedScrollsMoveOnTheAnimationClockAndOthersAtOnce)
{
    // Creates the application before the main loop is spun below.
    Application::shared();
    ScrollFixture f(false);
    f.scrollView->scroll({ 100, 0 }, 0);
    EXPECT_EQ(f.origin(), Point(100, 0));
    // Durations of 0 and −1 both jump at once, without the main loop.
    f.scrollView->scroll({ 200, 0 }, -1);
    EXPECT_EQ(f.origin(), Point(200, 0));

    // The saved clock is put back at the end, so later tests run on the real clock.
    const auto saved = AnimationClock::shared();
    auto clock = std::make_shared<ManualAnimationClock>();
    clock->setNow(10);
    AnimationClock::setShared(clock);
    // A 0.5 s scroll started at clock time 10 does not move the origin until the clock advances
    // and the main loop runs.
    f.scrollView->scroll({ 600, 0 }, 0.5);
    EXPECT_EQ(f.origin(), Point(200, 0));
    // At 10.25, halfway through, the origin must lie strictly between 200 and 600.
    clock->setNow(10.25);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return f.origin().x > 200; }));
    EXPECT_LT(f.origin().x, 600);
    // 10.6 is past the end at 10.5, so the animation finishes exactly on the target.
    clock->setNow(10.6);
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !f.scrollView->contentView()->isAnimatingScroll(); }));
    EXPECT_EQ(f.origin(), Point(600, 0));
    AnimationClock::setShared(saved);
}

// MARK: Horizontal button selector

namespace {

// Counts the selector's actions, found along the responder chain or as its target.
class SelectionReceiver : public View {
public:
    using View::View;
    int actions = 0;
    // Accepting first responder lets it sit in the window's responder chain, where an action
    // without a target is looked for.
    bool acceptsFirstResponder() const override { return true; }
    // Only the selector's action name is answered; any other action passes it by.
    bool respondsToAction(const std::string& selector) const override { return selector == "chose:"; }
    // Returning true marks the action as handled, so the chain stops here.
    bool performAction(const std::string&, const std::shared_ptr<ActionSender>&) override
    {
        ++actions;
        return true;
    }
};

} // namespace

// Each button is 150 wide and 30 high at y 5 in the 40-high row, spaced 154 apart: 0, 154, 308.
// The row is 308 + 150 + 4 = 462 wide, so a 4-point gap also follows the last button. A button's
// tag is its position.
TEST(HorizontalButtonSelector, NumbersButtonsByPositionFourPointsApart)
{
    auto selector = HorizontalButtonSelector::make(Rect(0, 0, 400, 40));
    EXPECT_EQ(selector->scrollView()->superview(), selector);
    EXPECT_EQ(selector->scrollView()->documentView(), selector->documentView());
    // The selector scrolls only sideways.
    EXPECT_FALSE(selector->scrollView()->hasVerticalScroller());
    for (const char* title : { "Bars", "Beats", "Frames" })
        selector->addButton(title, std::nullopt);
    ASSERT_EQ(selector->buttons().size(), 3u);
    const double xs[] = { 0, 154, 308 };
    for (int i = 0; i < 3; ++i) {
        auto& button = *selector->buttons()[std::size_t(i)];
        EXPECT_EQ(button.tag(), i);
        EXPECT_EQ(button.frame(), Rect(xs[i], 5, 150, 30));
        EXPECT_EQ(button.buttonType(), ButtonType::toggle);
        EXPECT_EQ(button.cornerRadius(), 14);
        // The button gives its gradient its own background alpha.
        ASSERT_EQ(button.gradientColors().size(), 2u);
        EXPECT_EQ(button.gradientColors()[1], selector->buttonBackgroundColors()[1].withAlphaComponent(0.85));
        EXPECT_EQ(
            button.colors()->get(QRVKUI::ComponentColor::Key::background).unselected, selector->buttonStrokeColor());
        EXPECT_EQ(button.textLayer()->alignmentMode(), TextLayerAlignmentMode::center);
    }
    EXPECT_EQ(selector->documentView()->frame().size, Size(462, 40));
    // A new selector has nothing selected.
    EXPECT_FALSE(selector->selectedIndex());

    // A button with an image shows its title on the left.
    selector->addButton("Image", MUVUtils::ButtonImageState(QRVKUtils::imageWithColor(Color::sRGB(1, 0, 0), { 8, 8 })));
    EXPECT_EQ(selector->buttons()[3]->textLayer()->alignmentMode(), TextLayerAlignmentMode::left);
    // A button narrower than twice the radius keeps its own.
    auto narrow = std::make_shared<GradientButton>("N", ButtonType::toggle, Size(20, 20));
    narrow->setCornerRadius(4);
    selector->addButton(narrow);
    EXPECT_EQ(narrow->cornerRadius(), 4);
    EXPECT_EQ(narrow->tag(), 4);
    EXPECT_EQ(narrow->frame().origin.x, 616);
}

// An unknown tag is logged and leaves the current selection in place. Selecting button 2, which
// runs from 308 to 458 and so past the 400-wide view, still leaves the visible origin at 0.
TEST(HorizontalButtonSelector, SelectsByTagAndKeepsTheSelectionOnAnUnknownOne)
{
    auto selector = HorizontalButtonSelector::make(Rect(0, 0, 400, 40));
    for (const char* title : { "A", "B", "C" })
        selector->addButton(title, std::nullopt);
    selector->select(1);
    EXPECT_EQ(selector->selectedIndex(), 1);
    EXPECT_EQ(selector->selectedTitle(), "B");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(
            selector->buttons()[std::size_t(i)]->state(), i == 1 ? ControlStateValue::on : ControlStateValue::off);

    test::LogCapture log;
    selector->select(5);
    EXPECT_TRUE(log.contains("No button with tag"));
    EXPECT_EQ(selector->selectedIndex(), 1);
    EXPECT_EQ(selector->buttons()[1]->state(), ControlStateValue::on);
    // Selecting does not scroll.
    selector->select(2);
    EXPECT_EQ(selector->scrollView()->documentVisibleRect().origin, Point(0, 0));

    auto first = selector->buttons()[0];
    // removeAll clears the selection and detaches each button from both the row and the target.
    selector->removeAll();
    EXPECT_FALSE(selector->selectedIndex());
    EXPECT_FALSE(selector->selectedTitle());
    EXPECT_TRUE(selector->buttons().empty());
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(first->target(), nullptr);
    // The row keeps its width until the next relayout.
    EXPECT_EQ(selector->documentView()->frame().width(), 462);
    selector->relayout();
    // The row's width is only recalculated on relayout; with no buttons it becomes 0.
    EXPECT_EQ(selector->documentView()->frame().width(), 0);
}

// With no target, the action travels up the responder chain to the owner, which is the window's
// first responder. The button is clicked by calling its own mouseDown and mouseUp.
TEST(HorizontalButtonSelector, AClickSelectsAndSendsAlongTheResponderChainWithoutATarget)
{
    Application::shared();
    auto window = Window::make({ 100, 100, 500, 60 }, { StyleMask::titled });
    auto owner = std::make_shared<SelectionReceiver>(Rect(0, 0, 500, 60));
    window->setContentView(owner);
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(owner);
    auto selector = HorizontalButtonSelector::make(Rect(0, 0, 400, 40));
    owner->addSubview(selector);
    selector->setAction("chose:");
    for (const char* title : { "A", "B", "C" })
        selector->addButton(title, std::nullopt);
    auto down = platform::Event::mouseEvent(EventType::leftMouseDown, { 5, 5 }, {}, 0, 0);
    auto up = platform::Event::mouseEvent(EventType::leftMouseUp, { 5, 5 }, {}, 0, 0);
    auto& second = *selector->buttons()[1];
    second.mouseDown(*down);
    second.mouseUp(*up);
    EXPECT_EQ(selector->selectedIndex(), 1);
    EXPECT_EQ(owner->actions, 1);
    // Clicking the selected toggle again leaves it on.
    second.mouseDown(*down);
    second.mouseUp(*up);
    // A toggle that is already on stays on when clicked again, and the action is still sent a
    // second time.
    EXPECT_EQ(second.state(), ControlStateValue::on);
    EXPECT_EQ(owner->actions, 2);
    // With a target the target hears it.
    auto target = std::make_shared<SelectionReceiver>();
    selector->setTarget(target);
    // A mouse-down alone on the third button is enough here for the target to hear the action and
    // for "C" to become selected.
    selector->buttons()[2]->mouseDown(*down);
    EXPECT_EQ(target->actions, 1);
    EXPECT_EQ(selector->selectedTitle(), "C");
    window->close();
    // After closing, the main loop runs briefly so the close is handled before the test ends.
    test::spinMainLoop(0.01);
}
