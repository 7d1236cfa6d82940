/*
 * Exercises how a shown window routes mouse and key events. It covers hit testing in y-up and
 * flipped views, mouseDown loops that pull their own events with nextEvent, tracking areas, and
 * the order in which key equivalents, keyDown, window controllers and local monitors see a key.
 * RecordingView logs each hook it receives as "name.hook" into the fixture's log. deliver() feeds
 * the events made by mouse() and key(), and each test compares the log or the recorded keys with
 * the expected order.
 */
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/AppKit/WindowController.hpp"
#include "Platform/Testing/CancellingWindowController.hpp"
#include "Platform/Testing/FlippedTestView.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ShownWindowTest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using platform::test::CancellingWindowController;
using platform::test::FlippedTestView;
using platform::test::ShownWindowTest;

namespace {

// Records the hooks that reach it.
class RecordingView : public View {
public:
    using View::View;
    // While null, note() records nothing; the views made directly in
    // FirstResponderRefusalKeepsTheCurrentOne stay that way.
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool acceptsFirst = false;
    // When true, performKeyEquivalent reports the key as handled, which stops the rest of the
    // routing.
    bool handlesKeyEquivalent = false;

    void note(const std::string& what)
    {
        if (log)
            log->push_back(name + "." + what);
    }
    bool acceptsFirstResponder() const override { return acceptsFirst; }
    void keyDown(const Event& event) override
    {
        note("keyDown");
        // Passing the key on to View::keyDown lets an unhandled key continue, so Return reaches
        // the window controller in UnhandledReturnIsOfferedBackAlongTheChain.
        View::keyDown(event);
    }
    bool performKeyEquivalent(const Event& event) override
    {
        note("performKeyEquivalent");
        return handlesKeyEquivalent || View::performKeyEquivalent(event);
    }
    void mouseEntered(const Event&) override { note("mouseEntered"); }
    void mouseExited(const Event&) override { note("mouseExited"); }
    void mouseMoved(const Event&) override { note("mouseMoved"); }
};

// Tracks the mouse inside mouseDown, as a button does, until the mouse goes up.
class TrackingView : public View {
public:
    using View::View;
    std::vector<std::string> seen;
    bool returned = false;

    // Pulls only drag and mouse-up events. The loop stops on mouse-up or when nextEvent returns
    // nothing before its deadline. Because the loop consumes the mouse-up, the mouseUp hook below
    // never runs.
    void mouseDown(const Event&) override
    {
        seen.push_back("down");
        auto mask = EventType::leftMouseDragged | EventType::leftMouseUp;
        for (;;) {
            auto next = Application::shared()->nextEvent(mask, DispatchTime::now() + 5);
            if (!next)
                break;
            if (next->type() == EventType::leftMouseUp) {
                seen.push_back("up");
                break;
            }
            // Records each drag's window x as an integer, such as "dragged 20".
            seen.push_back("dragged " + std::to_string(int(next->locationInWindow().x)));
        }
        returned = true;
    }
    void mouseUp(const Event&) override { seen.push_back("mouseUp hook"); }
};

// Collects the key code of every key that reaches the controller's keyDown.
class ReturnCatchingController : public WindowController {
public:
    using WindowController::WindowController;
    std::vector<std::uint16_t> keys;
    void keyDown(const Event& event) override { keys.push_back(event.keyCode()); }
};

std::shared_ptr<Event> mouse(EventType type, Point location, const Window& window)
{
    // Location is in window coordinates, with no modifiers, stamped with the current uptime.
    return Event::mouseEvent(type, location, {}, Event::uptime(), window.windowNumber());
}

std::shared_ptr<Event> key(
    std::uint16_t code, const std::string& characters, const Window& window, ModifierFlags flags = {})
{
    // The same string is passed as both character arguments.
    return Event::keyEvent(
        EventType::keyDown, {}, flags, Event::uptime(), window.windowNumber(), characters, characters, false, code);
}

class EventRoutingTest : public ShownWindowTest {
protected:
    // The window's content view is 200 by 100.
    void SetUp() override { showWindow(Rect(100, 100, 200, 100)); }

    // A view in the window that records its hooks into `log` as "name.hook".
    std::shared_ptr<RecordingView> recordingView(const std::string& name, const Rect& frame, bool acceptsFirst = false)
    {
        auto view = std::make_shared<RecordingView>(frame);
        view->log = &log;
        view->name = name;
        view->acceptsFirst = acceptsFirst;
        // Added to the content view, so hit tests and key routing reach it.
        window->contentView()->addSubview(view);
        return view;
    }

    std::vector<std::string> log;
};

// x 0 to 100 holds the y-up view, whose child covers window y 0 to 20. x 100 to 200 holds the
// flipped view, whose child covers its top, window y 80 to 100.
TEST_F(EventRoutingTest, HitTestingFollowsFlippedAndUnflippedCoordinates)
{
    // A y-up superview holds a view at its bottom; a flipped one holds a view at its top.
    auto up = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto bottomChild = std::make_shared<View>(Rect(0, 0, 100, 20));
    up->addSubview(bottomChild);
    auto flipped = std::make_shared<FlippedTestView>(Rect(100, 0, 100, 100));
    auto topChild = std::make_shared<View>(Rect(0, 0, 100, 20));
    flipped->addSubview(topChild);
    window->contentView()->addSubview(up);
    window->contentView()->addSubview(flipped);

    struct Case {
        Point windowPoint;
        std::shared_ptr<View> expected;
    };
    const Case cases[] = {
        { { 50, 10 }, bottomChild }, // bottom of the y-up view
        { { 50, 90 }, up },
        { { 150, 90 }, topChild }, // top of the flipped view (window y is up)
        { { 150, 10 }, flipped },
    };
    for (auto& c : cases) {
        EXPECT_EQ(window->contentView()->hitTest(c.windowPoint), c.expected)
            << c.windowPoint.x << "," << c.windowPoint.y;
        // The conversion agrees with the hit.
        auto local = c.expected->convertPointFromView(c.windowPoint, nullptr);
        // Each hit view, converting the window point itself, finds the point inside its own
        // bounds.
        EXPECT_TRUE(c.expected->mouseInRect(local, c.expected->bounds()));
    }
    // The y-up child's origin is its bottom left, 20 below the flipped parent's top.
    EXPECT_EQ(topChild->convertPointToView({ 0, 0 }, nullptr), (Point { 100, 80 }));
    // In the y-up child, (0, 20) is its top edge, which is the window's top at y 100.
    EXPECT_EQ(topChild->convertPointToView({ 0, 20 }, nullptr), (Point { 100, 100 }));
    EXPECT_EQ(bottomChild->convertPointToView({ 0, 0 }, nullptr), (Point { 0, 0 }));
    topChild->setHidden(true);
    // A hidden view is skipped, so the point falls to its flipped parent.
    EXPECT_EQ(window->contentView()->hitTest({ 150, 90 }), flipped);
}

TEST_F(EventRoutingTest, MouseDownTracksUntilMouseUpThroughNextEvent)
{
    auto view = std::make_shared<TrackingView>(Rect(0, 0, 200, 100));
    window->contentView()->addSubview(view);
    // All four events are queued together. Only the mouse-down is dispatched; the loop inside
    // mouseDown takes the other three.
    deliver({ mouse(EventType::leftMouseDown, { 10, 10 }, *window),
        mouse(EventType::leftMouseDragged, { 20, 10 }, *window),
        mouse(EventType::leftMouseDragged, { 30, 10 }, *window), mouse(EventType::leftMouseUp, { 30, 10 }, *window) });
    EXPECT_TRUE(view->returned);
    // The loop took the drags and the mouse-up; the mouse-up hook never ran.
    EXPECT_EQ(view->seen, (std::vector<std::string> { "down", "dragged 20", "dragged 30", "up" }));
}

TEST_F(EventRoutingTest, AnImageViewPassesItsClickAndDragToTheViewHoldingIt)
{
    // The holder tracks the mouse from its own mouse-down, as a drag source does.
    auto holder = std::make_shared<TrackingView>(Rect(0, 0, 200, 100));
    auto icon = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
    holder->addSubview(icon);
    window->contentView()->addSubview(holder);
    // The click lands on the icon, yet the holder's mouseDown runs and tracks the drag.
    ASSERT_EQ(window->contentView()->hitTest({ 10, 10 }), icon);
    deliver({ mouse(EventType::leftMouseDown, { 10, 10 }, *window),
        mouse(EventType::leftMouseDragged, { 20, 10 }, *window), mouse(EventType::leftMouseUp, { 20, 10 }, *window) });
    EXPECT_EQ(holder->seen, (std::vector<std::string> { "down", "dragged 20", "up" }));
}

TEST_F(EventRoutingTest, TrackingAreasReportEnteredMovedAndExited)
{
    auto view = recordingView("v", Rect(50, 0, 50, 50));
    view->addTrackingArea(TrackingArea::make(view->bounds(),
        { TrackingAreaOptions::mouseEnteredAndExited | TrackingAreaOptions::mouseMoved
            | TrackingAreaOptions::activeAlways },
        view));
    // x 10 lies outside the view, which spans window x 50 to 100. x 60 enters, x 70 moves and x
    // 150 exits. Entering logs no separate mouseMoved.
    deliver({ mouse(EventType::mouseMoved, { 10, 10 }, *window), mouse(EventType::mouseMoved, { 60, 10 }, *window),
        mouse(EventType::mouseMoved, { 70, 10 }, *window), mouse(EventType::mouseMoved, { 150, 10 }, *window) });
    EXPECT_EQ(log, (std::vector<std::string> { "v.mouseEntered", "v.mouseMoved", "v.mouseExited" }));
}

TEST_F(EventRoutingTest, KeyEquivalentsComeBeforeKeyDown)
{
    auto focus = recordingView("focus", Rect(0, 0, 50, 50), true);
    auto sibling = recordingView("sibling", Rect(60, 0, 50, 50));
    ASSERT_TRUE(window->makeFirstResponder(focus));

    // Command-W with key code 0x0D. Both views get the key equivalent, the focused view gets
    // keyDown, and the view tree gets the key equivalent once more.
    deliver({ key(0x0D, "w", *window, ModifierFlags::command) });
    // Nobody took it: the window offers it to the view tree once more.
    EXPECT_EQ(log,
        (std::vector<std::string> { "focus.performKeyEquivalent", "sibling.performKeyEquivalent", "focus.keyDown",
            "focus.performKeyEquivalent", "sibling.performKeyEquivalent" }));

    log.clear();
    sibling->handlesKeyEquivalent = true;
    // Once the sibling takes the key equivalent, keyDown and the second offer never happen.
    deliver({ key(0x0D, "w", *window, ModifierFlags::command) });
    EXPECT_EQ(log, (std::vector<std::string> { "focus.performKeyEquivalent", "sibling.performKeyEquivalent" }));
}

TEST_F(EventRoutingTest, UnhandledReturnIsOfferedBackAlongTheChain)
{
    auto controller = std::make_shared<ReturnCatchingController>(window);
    ASSERT_EQ(controller->window(), window);
    auto focus = recordingView("focus", Rect(0, 0, 50, 50), true);
    window->makeFirstResponder(focus);
    deliver({ key(0x24, "\r", *window) });
    // The focused view's keyDown passes Return (0x24) on, so it reaches the controller.
    EXPECT_EQ(controller->keys, (std::vector<std::uint16_t> { 0x24 }));
}

TEST_F(EventRoutingTest, UnhandledKeysAreOfferedAgainThenEscapeCancels)
{
    auto controller = std::make_shared<CancellingWindowController>(window);
    ASSERT_EQ(controller->window(), window);
    auto focus = recordingView("focus", Rect(0, 0, 50, 50), true);
    window->makeFirstResponder(focus);

    // Escape: key equivalents, keyDown, key equivalents again, then the cancel request.
    deliver({ key(0x35, "\x1b", *window) });
    EXPECT_EQ(log,
        (std::vector<std::string> { "focus.performKeyEquivalent", "focus.keyDown", "focus.performKeyEquivalent" }));
    // Plain Escape becomes one cancel request and never reaches the controller's keyDown.
    EXPECT_EQ(controller->cancels, 1);
    EXPECT_TRUE(controller->keys.empty());

    // Shift-Escape and Return are no cancel: they reach the controller's keyDown.
    deliver({ key(0x35, "\x1b", *window, ModifierFlags::shift), key(0x24, "\r", *window) });
    EXPECT_EQ(controller->cancels, 1);
    EXPECT_EQ(controller->keys, (std::vector<std::uint16_t> { 0x35, 0x24 }));

    // A view that takes the key at the second offer ends the road there.
    log.clear();
    focus->handlesKeyEquivalent = true;
    deliver({ key(0x35, "\x1b", *window) });
    EXPECT_EQ(log, (std::vector<std::string> { "focus.performKeyEquivalent" }));
    EXPECT_EQ(controller->cancels, 1);
}

TEST_F(EventRoutingTest, LocalMonitorConsumesOrPassesKeys)
{
    auto focus = recordingView("focus", Rect(0, 0, 50, 50), true);
    window->makeFirstResponder(focus);
    auto monitor = app->addLocalMonitorForEvents(EventMask::of(EventType::keyDown),
        [](const std::shared_ptr<Event>& event) { return event->keyCode() == 0x35 ? nullptr : event; });
    deliver({ key(0x35, "\x1b", *window), key(0x00, "a", *window) });
    // Once the monitor is removed, later deliveries bypass it.
    app->removeMonitor(monitor);
    // Escape was consumed; "a" went through key equivalents, on to keyDown and, unhandled, was
    // offered as a key equivalent again.
    EXPECT_EQ(log,
        (std::vector<std::string> { "focus.performKeyEquivalent", "focus.keyDown", "focus.performKeyEquivalent" }));
    log.clear();
    deliver({ key(0x35, "\x1b", *window) });
    // Without the monitor, Escape reaches keyDown after the first key-equivalent offer.
    EXPECT_EQ(log.at(1), "focus.keyDown");
}

TEST_F(EventRoutingTest, FirstResponderRefusalKeepsTheCurrentOne)
{
    auto accepting = std::make_shared<RecordingView>(Rect(0, 0, 10, 10));
    accepting->acceptsFirst = true;
    auto refusing = std::make_shared<RecordingView>(Rect(0, 0, 10, 10));
    window->contentView()->addSubview(accepting);
    window->contentView()->addSubview(refusing);
    EXPECT_TRUE(window->makeFirstResponder(accepting));
    // refusing keeps acceptsFirst false, so makeFirstResponder returns false. Neither view has a
    // log, so their hooks record nothing.
    EXPECT_FALSE(window->makeFirstResponder(refusing));
    EXPECT_EQ(window->firstResponder(), window);
    window->makeFirstResponder(accepting);
    accepting->removeFromSuperview();
    // Removing the current first responder from the tree leaves the window as first responder.
    EXPECT_EQ(window->firstResponder(), window);
}

} // namespace
