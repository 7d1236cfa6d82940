/*
 * Builds the events that drag targets hand their owners. Each factory starts from an event with
 * every pointer empty and fills only the field its kind uses. description renders an event as text
 * for logs. Dragging information is copied into a new shared value at construction, so the event
 * holds a snapshot rather than the platform's object.
 */
#include "VURIV/Views/DragTarget/DragEvents.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"

#include <sstream>

namespace VURIV {

using namespace platform;

namespace {
    std::shared_ptr<const DraggingInfo> copy(const DraggingInfo* info)
    {
        // A null pointer, which an exit may pass, stays null rather than being copied.
        return info ? std::make_shared<const DraggingInfo>(*info) : nullptr;
    }

    DragTargetEvent make(DragTargetEvent::Kind kind, std::shared_ptr<View> view)
    {
        // Every pointer starts null and the frame starts at its default, so the fields a kind does
        // not use stay empty.
        DragTargetEvent event { kind, std::move(view), nullptr, nullptr, nullptr, {} };
        return event;
    }
} // namespace

DragTargetEvent DragTargetEvent::dragEntered(std::shared_ptr<View> view, const DraggingInfo& info)
{
    auto event = make(Kind::dragEntered, std::move(view));
    event.info = copy(&info);
    return event;
}

DragTargetEvent DragTargetEvent::dragExited(std::shared_ptr<View> view, const DraggingInfo* info)
{
    auto event = make(Kind::dragExited, std::move(view));
    event.info = copy(info);
    return event;
}

DragTargetEvent DragTargetEvent::dragUpdated(std::shared_ptr<View> view, const DraggingInfo& info)
{
    auto event = make(Kind::dragUpdated, std::move(view));
    event.info = copy(&info);
    return event;
}

DragTargetEvent DragTargetEvent::dragComplete(std::shared_ptr<View> view, const DraggingInfo& info)
{
    auto event = make(Kind::dragComplete, std::move(view));
    event.info = copy(&info);
    return event;
}

DragTargetEvent DragTargetEvent::mouseDown(std::shared_ptr<View> view, const platform::Event& mouseEvent)
{
    auto event = make(Kind::mouseDown, std::move(view));
    // Shares ownership of the caller's event instead of copying it, so the event must already be
    // held by a shared pointer.
    event.event = mouseEvent.shared_from_this();
    return event;
}

DragTargetEvent DragTargetEvent::willMoveToWindow(std::shared_ptr<View> view, std::shared_ptr<Window> window)
{
    auto event = make(Kind::willMoveToWindow, std::move(view));
    event.window = std::move(window);
    return event;
}

DragTargetEvent DragTargetEvent::didMoveToWindow(std::shared_ptr<View> view, std::shared_ptr<Window> window)
{
    auto event = make(Kind::didMoveToWindow, std::move(view));
    event.window = std::move(window);
    return event;
}

DragTargetEvent DragTargetEvent::frameUpdated(std::shared_ptr<View> view, const Rect& frame)
{
    auto event = make(Kind::frameUpdated, std::move(view));
    event.frame = frame;
    return event;
}

const char* description(DragTargetEvent::Kind kind)
{
    switch (kind) {
    case DragTargetEvent::Kind::dragEntered:
        return "dragEntered";
    case DragTargetEvent::Kind::dragExited:
        return "dragExited";
    case DragTargetEvent::Kind::dragUpdated:
        return "dragUpdated";
    case DragTargetEvent::Kind::dragComplete:
        return "dragComplete";
    case DragTargetEvent::Kind::mouseDown:
        return "mouseDown";
    case DragTargetEvent::Kind::willMoveToWindow:
        return "willMoveToWindow";
    case DragTargetEvent::Kind::didMoveToWindow:
        return "didMoveToWindow";
    case DragTargetEvent::Kind::frameUpdated:
        return "frameUpdated";
    }
    // Reached only for a value outside the listed kinds, such as one cast from an integer.
    return "unknown";
}

std::string DragTargetEvent::description() const
{
    std::ostringstream out;
    // Example: a drop on a drag-and-drop view reads dragComplete(VURIV.DragAndDropView followed by
    // the info's description. An event with no view shows nil.
    out << VURIV::description(kind) << "(" << (view ? view->className() : std::string("nil"));
    if (info)
        out << ", " << info->description();
    if (kind == Kind::willMoveToWindow || kind == Kind::didMoveToWindow)
        out << ", " << (window ? "window " + std::to_string(window->windowNumber()) : std::string("nil"));
    if (kind == Kind::frameUpdated)
        out << ", " << frame.origin.x << " " << frame.origin.y << " " << frame.size.width << " " << frame.size.height;
    out << ")";
    return out.str();
}

DragEvent DragEvent::make(Kind kind, const DraggingInfo* info)
{
    // Copies the information just as the heavier event does, keeping it alive apart from the drag.
    return DragEvent { kind, copy(info) };
}

} // namespace VURIV
