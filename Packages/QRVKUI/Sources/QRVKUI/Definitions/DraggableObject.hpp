#pragma once

#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"

#include "Platform/Graphics/Geometry.hpp"

#include <optional>
#include <string>

namespace platform {
class Event;
class View;
} // namespace platform

namespace QRVKUI {

// The axis a drag is held to.
enum class ConstrainDrag { superview, horizontal, vertical, none };
std::string rawValue(ConstrainDrag value);
std::optional<ConstrainDrag> constrainDragFromRawValue(const std::string& rawValue);

enum class DragOutDirection { x, y };
std::string rawValue(DragOutDirection value);
std::optional<DragOutDirection> dragOutDirectionFromRawValue(const std::string& rawValue);

// The edge by which a timeline object is resized (and the edge an edge glow lights).
enum class ResizeSide { left, right };
std::string rawValue(ResizeSide value);
std::optional<ResizeSide> resizeSideFromRawValue(const std::string& rawValue);

// A timeline object's drag settings and the state of the gesture in progress.
struct TimelineObjectDragSnap {
    // What the last mouse down recorded.
    struct MouseDownEvent {
        std::optional<platform::Rect> frame;
        // In the view's own coordinates, measured from its bottom edge.
        std::optional<platform::Point> interiorLocation;
        std::optional<platform::Point> superviewLocation;
        std::optional<QRVKKeyboard::KeyModifiers> keyModifiers;
    };

    // Snapping step of the new origin x.
    std::optional<double> xIncrement;
    // Snapping step of the new origin y, which is then also kept between 0 and the superview's height.
    std::optional<double> yIncrement;
    // Vertical distance from the start that counts as dragging out of the lane.
    std::optional<double> dragOutThreshold;
    bool useSuperviewConstraints = true;
    ConstrainDrag constrainDrag = ConstrainDrag::none;
    // Horizontal travel before a drag moves the view; also the x limit of positionChanged.
    double xDragThreshold = 2;
    double yDragThreshold = 2;
    // Its y is added to every new origin y.
    platform::Point dragOffset;
    // Kept for the adopting view; the drag operations do not read it.
    bool allowDrag = true;
    bool isDragging = false;
    bool allowDragOut = false;
    bool allowResize = false;
    // Width of the grab zone at each edge.
    double resizeMouseMargin = 9;
    MouseDownEvent mouseDown;

    // True only while allowed; a write is ignored unless drag-out is allowed.
    bool isDraggingOut() const { return m_isDraggingOut && allowDragOut; }
    void setIsDraggingOut(bool value)
    {
        if (allowDragOut)
            m_isDraggingOut = value;
    }
    // Nothing unless resizing is allowed; written whatever the setting.
    std::optional<ResizeSide> resizeSide() const { return allowResize ? m_resizeSide : std::nullopt; }
    void setResizeSide(std::optional<ResizeSide> side) { m_resizeSide = side; }
    bool isResizing() const { return allowResize && m_resizeSide.has_value(); }

    std::optional<double> ySnapLocation() const;
    // Option held at mouse down.
    bool shouldCopyOnEvent() const;
    // Shift or Command held at mouse down.
    bool shouldExtendSelectionOnEvent() const;
    // Shift held at mouse down.
    bool shouldConstrainDragOnEvent() const;

private:
    bool m_isDraggingOut = false;
    std::optional<ResizeSide> m_resizeSide;
};

// Moving, snapping, edge resizing and dragging out of a view along a timeline. A view adopts it,
// keeps a TimelineObjectDragSnap, forwards its mouse down, dragged and up events to the register
// operations and hears of drag-outs through draggedOut(). Main thread only.
class DraggableObject {
public:
    virtual ~DraggableObject() = default;

    virtual TimelineObjectDragSnap& timelineDragSnap() = 0;
    // The drag crossed the drag-out threshold (flag true when downward in the view's y) or the
    // superview's right edge.
    virtual void draggedOut(bool flag, DragOutDirection direction) = 0;
    // The view that moves: the adopting view itself.
    virtual platform::View& draggableView() = 0;

    void registerMouseDownEvent(const platform::Event& event);
    void registerMouseDragEvent(const platform::Event& event);
    void registerMouseUpEvent(const platform::Event& event);
    // Pulls the view back inside its superview, from the point the caller gives.
    void applyFrameConstraints(platform::Point location);
    // An animated move of 0.1 s.
    void moveTo(platform::Point point);

    bool isOffscreen();
    // The start frame's origin minus the current one; 0 without a recorded frame.
    double originXMovedBy();
    double originYMovedBy();
    bool positionChanged();
    // Signed: only a move toward smaller x or y counts.
    bool isMoved();

private:
    void resize(const platform::Event& event);
};

} // namespace QRVKUI
