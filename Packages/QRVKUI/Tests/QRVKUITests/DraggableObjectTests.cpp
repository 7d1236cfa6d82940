/*
 * Drives the draggable-object operations with mouse events sent through a real window: a view that
 * hands its mouse events to the registration methods sits in a 400 × 100 lane, and each test sets
 * fields on the view's drag snap, then presses and drags and reads the frame, the snap's state and
 * the recorded drag-outs. The cases fix the resize edge zones, the horizontal threshold before a
 * move, snapping to increments, the drag-out threshold and its reports, Shift and the constraint
 * settings, edge resizing that reverses direction, and the frame and offscreen checks.
 */
#include "QRVKUI/Definitions/DraggableObject.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace platform;
using namespace QRVKUI;
using platform::test::LogCapture;

namespace {

// A timeline object that hands its mouse events to the drag operations and records drag-outs.
class TimelineObjectView : public View, public DraggableObject {
public:
    using View::View;
    // The snap the drag operations read their settings from and write their state into; tests set
    // its fields directly.
    TimelineObjectDragSnap snap;
    // Each drag-out report as (flag, direction), in arrival order.
    std::vector<std::pair<bool, DragOutDirection>> dragOuts;

    TimelineObjectDragSnap& timelineDragSnap() override { return snap; }
    void draggedOut(bool flag, DragOutDirection direction) override { dragOuts.emplace_back(flag, direction); }
    View& draggableView() override { return *this; }

    void mouseDown(const Event& event) override { registerMouseDownEvent(event); }
    void mouseDragged(const Event& event) override { registerMouseDragEvent(event); }
    void mouseUp(const Event& event) override { registerMouseUpEvent(event); }
};

// A window whose lane (400 × 100 at the window's origin) holds one object; window, lane and
// superview coordinates are the same.
struct Lane {
    std::shared_ptr<Window> window;
    std::shared_ptr<View> lane;
    std::shared_ptr<TimelineObjectView> object;

    explicit Lane(Rect frame = { 100, 50, 100, 20 })
    {
        // Called for its side effect of making the shared application before any window is made.
        Application::shared();
        window = Window::make(Rect(0, 0, 400, 200), { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 400, 200)));
        lane = std::make_shared<View>(Rect(0, 0, 400, 100));
        window->contentView()->addSubview(lane);
        object = std::make_shared<TimelineObjectView>(frame);
        lane->addSubview(object);
        // The first click in a window that is not key only activates it.
        window->makeKeyAndOrderFront();
    }

    void send(EventType type, Point at, ModifierFlags flags = {})
    {
        // The event goes through the window's own dispatch, so it reaches the object by hit
        // testing at that window-coordinate point.
        window->sendEvent(Event::mouseEvent(type, at, flags, 0, window->windowNumber()));
    }
    void down(Point at, ModifierFlags flags = {}) { send(EventType::leftMouseDown, at, flags); }
    void dragTo(Point at, ModifierFlags flags = {}) { send(EventType::leftMouseDragged, at, flags); }
    void up(Point at) { send(EventType::leftMouseUp, at); }
    // Grabs the object at `grab` and drags the pointer by (dx, dy).
    void drag(Point grab, double dx, double dy, ModifierFlags flags = {})
    {
        down(grab, flags);
        dragTo({ grab.x + dx, grab.y + dy }, flags);
    }
    Point origin() const { return object->frame().origin; }
};

} // namespace

TEST(DraggableObject, MouseDownPicksTheResizeEdgeWithinTheMargin)
{
    struct Case {
        double localX;
        std::optional<ResizeSide> side;
    };
    // On the 100-wide object the cases put the end of the left zone between 8 and 9 and the start
    // of the right zone between 91 and 91.5; Option is held, so the snap also reports a copy
    // gesture and no selection extension.
    const Case cases[]
        = { { 8, ResizeSide::left }, { 9, std::nullopt }, { 91, std::nullopt }, { 91.5, ResizeSide::right } };
    for (auto& c : cases) {
        Lane lane;
        lane.object->snap.allowResize = true;
        lane.down({ 100 + c.localX, 60 }, ModifierFlags::option);
        EXPECT_EQ(lane.object->snap.resizeSide(), c.side) << c.localX;
        // The frame at mouse-down is recorded whichever zone was hit.
        EXPECT_EQ(lane.object->snap.mouseDown.frame, lane.object->frame());
        EXPECT_TRUE(lane.object->snap.shouldCopyOnEvent());
        EXPECT_FALSE(lane.object->snap.shouldExtendSelectionOnEvent());
    }
    // Without resizing the edge zone drags the object instead.
    Lane lane;
    // Grabbed 5 points in, inside the left zone, but with resizing off the 10-point drag moves the
    // origin from 100 to 110.
    lane.drag({ 105, 60 }, 10, 0);
    EXPECT_FALSE(lane.object->snap.resizeSide());
    EXPECT_EQ(lane.origin(), Point(110, 50));
}

TEST(DraggableObject, ADragMovesOnlyAfterTheHorizontalThreshold)
{
    Lane lane;
    {
        LogCapture log;
        // A 1-point horizontal move stays under the threshold, so even the 30-point vertical part
        // is blocked and no drag starts.
        lane.drag({ 150, 60 }, 1, 30);
        EXPECT_EQ(lane.origin(), Point(100, 50));
        EXPECT_TRUE(log.contains("false Blocked movement -> xChangedBy -1.0"));
        EXPECT_FALSE(lane.object->snap.isDragging);
    }
    // Measured from the mouse-down at (150, 60), 3 points across passes the threshold and the
    // whole offset (3, 30) applies, giving origin (103, 80); a move toward larger coordinates
    // changes the position but does not count as moved.
    lane.dragTo({ 153, 90 });
    EXPECT_EQ(lane.origin(), Point(103, 80));
    EXPECT_TRUE(lane.object->snap.isDragging);
    EXPECT_TRUE(lane.object->positionChanged());
    EXPECT_FALSE(lane.object->isMoved());
    lane.up({ 153, 90 });
    // Mouse-up clears the interior location, so later drags have nothing to measure from.
    EXPECT_FALSE(lane.object->snap.mouseDown.interiorLocation);

    // A drag that reaches the object after its gesture ended.
    LogCapture log;
    // Sent straight to the object rather than through the window; with no interior location the
    // drag is logged and the frame is left alone.
    lane.object->registerMouseDragEvent(*Event::mouseEvent(EventType::leftMouseDragged, { 170, 90 }, {}, 0, 0));
    EXPECT_TRUE(log.contains("mouseDownInteriorLocation is nil"));
    EXPECT_EQ(lane.origin(), Point(103, 80));
}

TEST(DraggableObject, OriginsSnapToTheIncrements)
{
    struct Case {
        std::optional<double> xIncrement;
        std::optional<double> yIncrement;
        Point pointerOrigin; // where the pointer alone would put the origin
        Point expected;
    };
    // The pointer grabs the object 50 across and 10 down from its origin, so each drag target is
    // the case's origin plus (50, 10). With an x increment of 10, halves round away from zero (15
    // to 20, −15 to −20); an increment of 1 leaves 12.3 as it is; with 20 in y, 95 becomes 100,
    // 115 also ends at 100 and −7 at 0.
    const Case cases[] = {
        { 10, std::nullopt, { 14.9, 50 }, { 10, 50 } },
        { 10, std::nullopt, { 15, 50 }, { 20, 50 } },
        { 10, std::nullopt, { -15, 50 }, { -20, 50 } },
        { 1, std::nullopt, { 12.3, 50 }, { 12.3, 50 } },
        { std::nullopt, 20, { 10, 95 }, { 10, 100 } },
        { std::nullopt, 20, { 10, 115 }, { 10, 100 } },
        { std::nullopt, 20, { 10, -7 }, { 10, 0 } },
    };
    for (auto& c : cases) {
        Lane lane;
        lane.object->snap.xIncrement = c.xIncrement;
        lane.object->snap.yIncrement = c.yIncrement;
        lane.down({ 150, 60 });
        lane.dragTo({ c.pointerOrigin.x + 50, c.pointerOrigin.y + 10 });
        EXPECT_NEAR(lane.origin().x, c.expected.x, 1e-9) << c.pointerOrigin.x;
        EXPECT_NEAR(lane.origin().y, c.expected.y, 1e-9) << c.pointerOrigin.y;
    }
}

TEST(DraggableObject, WithinTheDragOutThresholdTheObjectKeepsItsRow)
{
    Lane lane;
    // Vertical offsets under the threshold of 20 keep the row: (30, 10) and then (30, −15) only
    // move the object across, to x 130, and report no drag-out.
    lane.object->snap.dragOutThreshold = 20;
    lane.drag({ 150, 60 }, 30, 10);
    EXPECT_EQ(lane.origin(), Point(130, 50));
    lane.dragTo({ 180, 45 });
    EXPECT_EQ(lane.origin(), Point(130, 50));
    EXPECT_TRUE(lane.object->dragOuts.empty());
}

TEST(DraggableObject, CrossingTheThresholdDragsOutOnceWhenAllowedAndOnEveryEventOtherwise)
{
    for (bool allowed : { true, false }) {
        Lane lane;
        lane.object->snap.dragOutThreshold = 20;
        lane.object->snap.allowDragOut = allowed;
        // Vertical offsets of 22, 25 and 28 all pass the threshold of 20. When allowed, the first
        // reports once and the object then follows the pointer with no horizontal travel, to y 50
        // + 28 = 78; when not allowed, every event reports and the object stays put.
        lane.drag({ 150, 60 }, 0, 22);
        lane.dragTo({ 150, 85 });
        lane.dragTo({ 150, 88 });
        auto expectedCalls = allowed ? 1u : 3u;
        ASSERT_EQ(lane.object->dragOuts.size(), expectedCalls);
        EXPECT_EQ(lane.object->dragOuts[0], std::make_pair(true, DragOutDirection::y));
        EXPECT_EQ(lane.object->snap.isDraggingOut(), allowed);
        // Dragging out lets the object follow the pointer without horizontal travel.
        EXPECT_EQ(lane.origin(), allowed ? Point(100, 78) : Point(100, 50));
    }
    Lane lane;
    lane.object->snap.dragOutThreshold = 20;
    lane.object->snap.allowDragOut = true;
    // Past the threshold upward the report's flag is false, against true downward.
    lane.drag({ 150, 60 }, 0, -25);
    ASSERT_EQ(lane.object->dragOuts.size(), 1u);
    EXPECT_EQ(lane.object->dragOuts[0], std::make_pair(false, DragOutDirection::y));
}

TEST(DraggableObject, PassingTheLaneEndReportsAnXDragOutAndStillMoves)
{
    // The object ends at 390 in the 400-wide lane, so a 20-point move takes its right edge to 410,
    // past the lane's end; that gives one x drag-out report while the origin still goes to 310.
    Lane lane({ 290, 50, 100, 20 });
    lane.object->snap.dragOutThreshold = 20;
    lane.drag({ 300, 60 }, 20, 0);
    ASSERT_EQ(lane.object->dragOuts.size(), 1u);
    EXPECT_EQ(lane.object->dragOuts[0], std::make_pair(false, DragOutDirection::x));
    EXPECT_EQ(lane.origin(), Point(310, 50));
}

TEST(DraggableObject, ShiftHoldsTheXAndTheObjectStillMovesVertically)
{
    Lane lane;
    // Shift holds x at 100 while y follows the 25-point offset to 75.
    lane.drag({ 150, 60 }, 30, 25, ModifierFlags::shift);
    EXPECT_EQ(lane.origin(), Point(100, 75));
    EXPECT_TRUE(lane.object->snap.shouldConstrainDragOnEvent());

    // A vertical setting does the same without Shift; a horizontal one keeps the row.
    Lane vertical;
    vertical.object->snap.constrainDrag = ConstrainDrag::vertical;
    vertical.drag({ 150, 60 }, 30, 25);
    EXPECT_EQ(vertical.origin(), Point(100, 75));
    Lane horizontal;
    horizontal.object->snap.constrainDrag = ConstrainDrag::horizontal;
    horizontal.drag({ 150, 60 }, 30, 25);
    EXPECT_EQ(horizontal.origin(), Point(130, 50));
    Lane inside;
    // The superview setting clamps y to the lane's height less the object's: 50 + 45 = 95 becomes
    // 100 − 20 = 80.
    inside.object->snap.constrainDrag = ConstrainDrag::superview;
    inside.drag({ 150, 60 }, 30, 45);
    EXPECT_EQ(inside.origin(), Point(130, 80));
}

TEST(DraggableObject, EdgesResizeAndReverseWhenThePointerCrossesTheOtherEdge)
{
    {
        Lane lane({ 100, 50, 50, 20 });
        lane.object->snap.allowResize = true;
        // Grabbed 45 in on a 50-wide object, the right edge follows 25 points out, so the width
        // becomes 70; grabbed 3 in, the left edge follows 13 back to origin 90 and width 60.
        lane.drag({ 145, 60 }, 25, 0);
        EXPECT_EQ(lane.object->frame(), Rect(100, 50, 70, 20));
    }
    {
        Lane lane({ 100, 50, 50, 20 });
        lane.object->snap.allowResize = true;
        lane.drag({ 103, 60 }, -13, 0);
        EXPECT_EQ(lane.object->frame(), Rect(90, 50, 60, 20));
    }
    Lane lane({ 100, 50, 50, 20 });
    lane.object->snap.allowResize = true;
    // The pointer starts in the right zone and jumps to 90, past the left edge at 100: the side
    // flips to left, the frame collapses to zero width at 100, and the mouse-down frame is reset
    // to a 1-wide frame there as the new anchor.
    lane.down({ 145, 60 });
    LogCapture log;
    lane.dragTo({ 90, 60 });
    EXPECT_EQ(lane.object->snap.resizeSide(), ResizeSide::left);
    EXPECT_EQ(lane.object->frame(), Rect(100, 50, 0, 20));
    EXPECT_EQ(lane.object->snap.mouseDown.frame, Rect(100, 50, 1, 20));
    EXPECT_TRUE(log.contains("Changed directions -- svLocation (90.0, 60.0) xChangedBy -10.0 at 100.0"))
        << ::testing::PrintToString(log.messages());
    // The next events resize leftward from the anchor.
    lane.dragTo({ 80, 60 });
    // From the anchor's right edge at 101, a pointer at 80 gives origin 80 and width 101 − 80 =
    // 21.
    EXPECT_EQ(lane.object->frame(), Rect(80, 50, 21, 20));
}

TEST(DraggableObject, MovesTowardSmallerCoordinatesCountAsMoved)
{
    Lane lane;
    // A move toward smaller x sets isMoved as well as positionChanged, unlike the rightward move
    // in the threshold test.
    lane.drag({ 150, 60 }, -10, 0);
    EXPECT_TRUE(lane.object->positionChanged());
    EXPECT_TRUE(lane.object->isMoved());
}

TEST(DraggableObject, FrameConstraintsPullTheObjectBackOnlyWhenAskedTo)
{
    // Starts with its left edge 10 points outside the lane.
    Lane lane({ -10, 50, 100, 20 });
    lane.object->snap.useSuperviewConstraints = false;
    {
        LogCapture log;
        // With superview constraints off the call neither moves the object nor logs.
        lane.object->applyFrameConstraints({ -10, 50 });
        EXPECT_EQ(lane.origin(), Point(-10, 50));
        EXPECT_TRUE(log.messages().empty());
    }
    lane.object->snap.useSuperviewConstraints = true;
    lane.object->applyFrameConstraints({ -10, 50 });
    EXPECT_EQ(lane.origin(), Point(0, 50));
    lane.object->setFrameOrigin({ 350, 90 });
    lane.object->applyFrameConstraints({ 350, 90 });
    // The origin is clamped to the lane less the object's size: 400 − 100 = 300 and 100 − 20 = 80.
    EXPECT_EQ(lane.origin(), Point(300, 80));
}

TEST(DraggableObject, OffscreenWithoutASuperviewOrBelowTheLane)
{
    // A y of −1 counts as offscreen and 0 does not; a view with no superview counts as offscreen
    // as well.
    Lane lane({ 100, -1, 100, 20 });
    EXPECT_TRUE(lane.object->isOffscreen());
    lane.object->setFrameOrigin({ 100, 0 });
    EXPECT_FALSE(lane.object->isOffscreen());
    lane.object->removeFromSuperview();
    EXPECT_TRUE(lane.object->isOffscreen());
}
