/*
 * Maps the drag enums to their lowercase names and back, and runs a view's drag gesture on the
 * state kept in its TimelineObjectDragSnap. Mouse down records the start frame, the grab point,
 * the pointer in superview coordinates, the grabbed edge and the modifiers. The drag handler reads
 * these to either resize from that edge or move the origin with snapping, lane hold, axis limits,
 * drag-out notices and a horizontal dead zone. A drag event with no mouse down since the last
 * mouse up logs an error and moves nothing. Mouse up clears the grab point and edge but keeps the
 * start frame, so the placement queries still measure the finished gesture.
 */
#include "QRVKUI/Definitions/DraggableObject.hpp"

#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/FoundationObjectHelpers.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/View.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace QRVKUI {

namespace Log = QRVKUtils::Log;
using platform::Point;
using platform::Rect;

namespace {

    // Returns the name paired with value; an enum value missing from the table falls back to the
    // first entry's name.
    template <class Type, std::size_t N>
    std::string lookUp(const std::array<std::pair<Type, const char*>, N>& table, Type value)
    {
        for (auto& [candidate, text] : table)
            if (candidate == value)
                return text;
        return table.front().second;
    }

    // Exact, case-sensitive comparison: any unlisted string, the empty one included, gives
    // nullopt.
    template <class Type, std::size_t N>
    std::optional<Type> parse(const std::array<std::pair<Type, const char*>, N>& table, const std::string& rawValue)
    {
        for (auto& [candidate, text] : table)
            if (rawValue == text)
                return candidate;
        return std::nullopt;
    }

    // In every table the names must stay unique, since parse stops at the first match; the first
    // row is also lookUp's fallback.
    constexpr std::array<std::pair<ConstrainDrag, const char*>, 4> constrainTable { {
        { ConstrainDrag::superview, "superview" },
        { ConstrainDrag::horizontal, "horizontal" },
        { ConstrainDrag::vertical, "vertical" },
        { ConstrainDrag::none, "none" },
    } };
    constexpr std::array<std::pair<DragOutDirection, const char*>, 2> directionTable { {
        { DragOutDirection::x, "x" },
        { DragOutDirection::y, "y" },
    } };
    constexpr std::array<std::pair<ResizeSide, const char*>, 2> sideTable { {
        { ResizeSide::left, "left" },
        { ResizeSide::right, "right" },
    } };

    std::string describePoint(Point point)
    {
        // Built from a string, not a literal prepended to one: GCC 12 warns falsely (-Wrestrict) on the latter.
        return std::string("(") + Log::detail::describeDouble(point.x) + ", " + Log::detail::describeDouble(point.y)
            + ")";
    }

} // namespace

// Each name maps back through the same table, so for every listed value, parsing rawValue(v)
// returns v.
std::string rawValue(ConstrainDrag value)
{
    return lookUp(constrainTable, value);
}
std::optional<ConstrainDrag> constrainDragFromRawValue(const std::string& rawValue)
{
    return parse(constrainTable, rawValue);
}
std::string rawValue(DragOutDirection value)
{
    return lookUp(directionTable, value);
}
std::optional<DragOutDirection> dragOutDirectionFromRawValue(const std::string& rawValue)
{
    return parse(directionTable, rawValue);
}
std::string rawValue(ResizeSide value)
{
    return lookUp(sideTable, value);
}
std::optional<ResizeSide> resizeSideFromRawValue(const std::string& rawValue)
{
    return parse(sideTable, rawValue);
}

// MARK: - TimelineObjectDragSnap

std::optional<double> TimelineObjectDragSnap::ySnapLocation() const
{
    // Nothing before the first mouse down; mouse up keeps the frame, so afterwards this still
    // gives the gesture's start y.
    if (!mouseDown.frame)
        return std::nullopt;
    return mouseDown.frame->origin.y;
}

// Reads the modifiers stored at mouse down, not the current ones; false before any mouse down.
bool TimelineObjectDragSnap::shouldCopyOnEvent() const
{
    return mouseDown.keyModifiers && mouseDown.keyModifiers->option();
}

bool TimelineObjectDragSnap::shouldExtendSelectionOnEvent() const
{
    return mouseDown.keyModifiers && (mouseDown.keyModifiers->shift() || mouseDown.keyModifiers->command());
}

bool TimelineObjectDragSnap::shouldConstrainDragOnEvent() const
{
    return mouseDown.keyModifiers && mouseDown.keyModifiers->shift();
}

// MARK: - Gesture

void DraggableObject::registerMouseDownEvent(const platform::Event& event)
{
    auto& view = draggableView();
    // Resets the drag-out flag; the write is ignored while drag-out is disallowed, and in that
    // case the getter reads false anyway.
    timelineDragSnap().setIsDraggingOut(false);
    timelineDragSnap().isDragging = false;
    // Start frame in superview coordinates: the base for the lane hold, the drag-out distance, the
    // x dead zone and the moved-by queries.
    timelineDragSnap().mouseDown.frame = view.frame();
    auto interior = view.convertPointFromView(event.locationInWindow(), nullptr);
    // Stored y counts from the bottom edge: in a flipped view 40 high, a click 10 from the top
    // gives |10 − 40| = 30.
    if (view.isFlipped())
        interior.y = std::abs(interior.y - view.frame().size.height);
    timelineDragSnap().mouseDown.interiorLocation = interior;
    // Resize measures its dead zone from this point; without a superview it is cleared, and resize
    // then does nothing.
    if (auto superview = view.superview())
        timelineDragSnap().mouseDown.superviewLocation
            = superview->convertPointFromView(event.locationInWindow(), nullptr);
    else
        timelineDragSnap().mouseDown.superviewLocation = std::nullopt;
    auto margin = timelineDragSnap().resizeMouseMargin;
    // With margin 9 and width 100, x below 9 picks left, x above 91 picks right, and anything
    // between picks no edge. In a view narrower than 18 the left test wins where both apply. The
    // side is stored even when resizing is off, but resizeSide() hides it then.
    std::optional<ResizeSide> side;
    if (interior.x < margin)
        side = ResizeSide::left;
    else if (view.frame().size.width - margin < interior.x)
        side = ResizeSide::right;
    timelineDragSnap().setResizeSide(side);
    timelineDragSnap().mouseDown.keyModifiers = QRVKKeyboard::KeyModifiers::fromFlags(event.modifierFlags());
}

void DraggableObject::registerMouseDragEvent(const platform::Event& event)
{
    auto& view = draggableView();
    // Resizing takes the whole event; no move happens while an edge is held.
    if (timelineDragSnap().isResizing()) {
        resize(event);
        return;
    }
    auto superview = view.superview();
    // These need a prior mouse down; interiorLocation is cleared on mouse up, so a stray drag
    // after it stops here.
    if (!timelineDragSnap().mouseDown.frame) {
        Log::error("timelineDragSnap.mouseDown.frame is nil", view.className());
        return;
    }
    if (!timelineDragSnap().mouseDown.interiorLocation) {
        Log::error("mouseDownInteriorLocation is nil", view.className());
        return;
    }
    if (!superview) {
        Log::error("superview is nil", view.className());
        return;
    }
    auto start = *timelineDragSnap().mouseDown.frame;
    double height = superview->frame().size.height;

    auto flags = event.modifierFlags();
    auto p = QRVKUtils::convertEventToSuperview(view, event);
    auto interior = *timelineDragSnap().mouseDown.interiorLocation;
    // Turns the bottom-measured grab y into a top-measured one using the view's current height:
    // height 40 and stored 30 give 10.
    if (superview->isFlipped())
        interior.y = view.frame().size.height - interior.y;

    // Keeps the grab point under the pointer: pointer x 250 with grab x 20 gives origin 230.
    auto newX = p.x - interior.x;
    // An increment of exactly 1.0 skips rounding.
    if (auto increment = timelineDragSnap().xIncrement; increment && *increment != 1.0)
        newX = QRVKUtils::round(newX, QRVKUtils::FloatingPointRoundingRule::toNearestOrAwayFromZero, *increment);
    auto newY = p.y - interior.y;
    if (auto increment = timelineDragSnap().yIncrement) {
        newY = QRVKUtils::round(newY, QRVKUtils::FloatingPointRoundingRule::toNearestOrAwayFromZero, *increment);
        // This clamp runs only with y snapping and ignores the view's own height, so the view may
        // still reach past the top.
        if (newY <= 0)
            newY = 0;
        else if (newY > height)
            newY = height;
    }
    // With threshold 20 and start y 100, a new y of 112 is held at 100, while 125 passes through.
    // This hold applies only without y snapping and before drag-out.
    auto threshold = timelineDragSnap().dragOutThreshold;
    // Within the threshold of the lane the object stays on its row.
    if (!timelineDragSnap().yIncrement && !timelineDragSnap().isDraggingOut() && threshold
        && std::abs(newY - start.origin.y) < *threshold)
        newY = start.origin.y;
    // The offset is added after snapping and the lane hold, so it is not rounded or held.
    newY += timelineDragSnap().dragOffset.y;

    bool xConstrained = false;
    auto constrain = timelineDragSnap().constrainDrag;
    // Shift is read from this event, not from the mouse-down modifiers, and freezes x at the start
    // only when no axis setting is chosen. The horizontal and vertical settings keep the current
    // frame's coordinate, not the start's.
    if (flags.contains(platform::ModifierFlags::shift) && constrain == ConstrainDrag::none) {
        newX = start.origin.x;
        xConstrained = true;
    } else if (constrain == ConstrainDrag::horizontal) {
        newY = view.frame().origin.y;
    } else if (constrain == ConstrainDrag::vertical) {
        newX = view.frame().origin.x;
    } else if (constrain == ConstrainDrag::superview) {
        // Keeps the whole view inside: a superview 300 high and a view 40 high allow y from 0 to
        // 260.
        if (newY < 0)
            newY = 0;
        else if (newY >= height - view.frame().size.height)
            newY = height - view.frame().size.height;
    }

    // d is start y minus new y. With threshold 20 and start 100, new y 125 gives −25 and calls
    // draggedOut(true, y), while 75 gives 25 and calls draggedOut(false, y). The x case sets no
    // flag, and while drag-out is disallowed the flag stays unset, so these notices repeat on
    // later drag events.
    if (!timelineDragSnap().isDraggingOut() && threshold) {
        auto d = start.origin.y - newY;
        if (d <= -*threshold) {
            timelineDragSnap().setIsDraggingOut(true);
            draggedOut(true, DragOutDirection::y);
        } else if (*threshold <= d) {
            timelineDragSnap().setIsDraggingOut(true);
            draggedOut(false, DragOutDirection::y);
        } else if (superview->frame().size.width < newX + view.frame().size.width) {
            draggedOut(false, DragOutDirection::x);
        }
    }

    // A drag held to the vertical axis, by setting or by Shift, has no horizontal travel to wait for.
    if (constrain != ConstrainDrag::vertical && !xConstrained && !timelineDragSnap().isDraggingOut()) {
        // Below xDragThreshold the whole event is dropped, y included: start x 100 and new x 101.5
        // with the default of 2 move nothing. The check repeats on each event, so coming back near
        // the start x blocks again.
        auto dx = start.origin.x - newX;
        if (std::abs(dx) < timelineDragSnap().xDragThreshold) {
            Log::debug(
                Log::detail::describe(timelineDragSnap().isDraggingOut()) + " Blocked movement -> xChangedBy", dx);
            return;
        }
    }
    view.setFrameOrigin({ newX, newY });
    // Set only after an actual move; it is cleared again at the next mouse down, not at mouse up.
    timelineDragSnap().isDragging = true;
}

void DraggableObject::registerMouseUpEvent(const platform::Event&)
{
    // Start frame and modifiers stay, so the moved-by and should… queries keep describing the
    // finished gesture.
    timelineDragSnap().mouseDown.interiorLocation = std::nullopt;
    timelineDragSnap().setResizeSide(std::nullopt);
}

void DraggableObject::resize(const platform::Event& event)
{
    auto& view = draggableView();
    auto superview = view.superview();
    auto& snap = timelineDragSnap();
    // Gives up silently unless resizing is allowed, an edge is held, and mouse down recorded both
    // the pointer and the frame.
    if (!superview || !snap.allowResize || !snap.resizeSide() || !snap.mouseDown.superviewLocation
        || !snap.mouseDown.frame)
        return;
    auto side = *snap.resizeSide();
    auto s = *snap.mouseDown.superviewLocation;
    auto start = *snap.mouseDown.frame;

    auto pointer = superview->convertPointFromView(event.locationInWindow(), nullptr);
    // Pointer x is held at 0 or more, and moves within 0.5 of the recorded point are ignored.
    auto px = pointer.x < 0 ? 0.0 : pointer.x;
    auto moved = std::abs(px - s.x);
    if (moved <= 0.5) {
        Log::debug("Blocked movement -> xChangedBy", moved);
        return;
    }
    double width;
    // Right edge: width runs from the current origin to the pointer, so origin 100 and pointer 180
    // give 80.
    if (side == ResizeSide::right) {
        width = px - view.frame().origin.x;
    } else {
        auto frame = view.frame();
        frame.origin.x = px;
        view.setFrame(frame);
        width = start.size.width - (px - start.origin.x);
    }
    if (width >= 0) {
        auto frame = view.frame();
        frame.size.width = width;
        view.setFrame(frame);
        return;
    }
    // The pointer crossed the opposite edge: resize the other way from the edge that stayed put.
    auto anchor = side == ResizeSide::right ? start.origin.x : start.origin.x + start.size.width - 1;
    // The anchor becomes the new recorded pointer and a 1-wide start frame, and the held edge
    // flips. Later widths and dead zones then count from the anchor.
    snap.mouseDown.superviewLocation = Point { anchor, view.frame().origin.y };
    snap.setResizeSide(side == ResizeSide::right ? ResizeSide::left : ResizeSide::right);
    auto frame = view.frame();
    frame.size.width = 0;
    view.setFrame(frame);
    frame.origin.x = anchor;
    view.setFrame(frame);
    snap.mouseDown.frame = Rect { anchor, view.frame().origin.y, 1, view.frame().size.height };
    Log::debug("Changed directions -- svLocation", describePoint({ px, pointer.y }), "xChangedBy", width, "at",
        view.frame().origin.x);
}

// MARK: - Placement

void DraggableObject::applyFrameConstraints(Point location)
{
    auto& view = draggableView();
    auto superview = view.superview();
    // Does nothing without a superview or with useSuperviewConstraints off.
    if (!superview || !timelineDragSnap().useSuperviewConstraints)
        return;
    auto x = location.x;
    auto y = location.y;
    // Room is the largest origin that keeps the view inside: 500 wide minus 100 gives 400.
    auto roomX = superview->bounds().size.width - view.bounds().size.width;
    auto roomY = superview->bounds().size.height - view.bounds().size.height;
    // The negative checks read the current frame but take the other coordinate from location,
    // while the room checks compare location itself. Each hit calls moveTo, so one call can issue
    // several moves.
    if (view.frame().origin.x < 0)
        moveTo({ 0, y });
    if (view.frame().origin.y < 0)
        moveTo({ x, 0 });
    if (roomX < x && roomY < y) {
        x = roomX;
        y = roomY;
        moveTo({ x, y });
    }
    if (roomX < x)
        moveTo({ roomX, view.frame().origin.y });
    if (roomY < y)
        moveTo({ view.frame().origin.x, roomY });
    Log::debug("applyFrameConstraints " + describePoint({ x, y }) + " to ", describePoint(view.frame().origin));
}

void DraggableObject::moveTo(Point point)
{
    QRVKUtils::moveTo(draggableView(), point, 0.1);
}

bool DraggableObject::isOffscreen()
{
    auto& view = draggableView();
    auto superview = view.superview();
    // No superview counts as offscreen.
    if (!superview)
        return true;
    auto frame = view.frame();
    auto container = superview->frame();
    // On the left the view may hang fully off: with width 100 it is offscreen only below x −100.
    // Any negative y counts, as does an x or y past the superview's size.
    return frame.origin.x < -frame.size.width || container.size.width < frame.origin.x || frame.origin.y < 0
        || container.size.height < frame.origin.y;
}

double DraggableObject::originXMovedBy()
{
    // Positive when the view moved toward smaller coordinates: start x 100 and current x 90 give
    // 10.
    auto& start = timelineDragSnap().mouseDown.frame;
    return start ? start->origin.x - draggableView().frame().origin.x : 0.0;
}

double DraggableObject::originYMovedBy()
{
    auto& start = timelineDragSnap().mouseDown.frame;
    return start ? start->origin.y - draggableView().frame().origin.y : 0.0;
}

bool DraggableObject::positionChanged()
{
    // The limits are strict: with the defaults, a move of exactly 2 does not count.
    return std::abs(originXMovedBy()) > timelineDragSnap().xDragThreshold
        || std::abs(originYMovedBy()) > timelineDragSnap().yDragThreshold;
}

bool DraggableObject::isMoved()
{
    return originXMovedBy() > 0 || originYMovedBy() > 0;
}

} // namespace QRVKUI
