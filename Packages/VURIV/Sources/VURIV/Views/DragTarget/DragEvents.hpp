#pragma once

#include "Platform/AppKit/Dragging.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Event;
class View;
class Window;
} // namespace platform

// What the library's drag-and-drop views tell their owner. Values are built and handed to the owner's
// callback synchronously, on the main thread, from inside the callback that caused them. A value
// keeps what it carries alive for as long as it lives; the dragging information is a copy taken at
// that moment (where the drag was, its pasteboard and its source).
namespace VURIV {

struct DragTargetEvent {
    enum class Kind {
        dragEntered,
        dragExited,
        dragUpdated,
        dragComplete,
        mouseDown,
        willMoveToWindow,
        didMoveToWindow,
        frameUpdated,
    };

    Kind kind;
    // The view that sends the event, so one handler can serve several views.
    std::shared_ptr<platform::View> view;
    // The drag events; may be absent for dragExited.
    std::shared_ptr<const platform::DraggingInfo> info;
    // mouseDown.
    std::shared_ptr<const platform::Event> event;
    // willMoveToWindow (the window it moves to) and didMoveToWindow (its window after the move);
    // absent when the view leaves its window.
    std::shared_ptr<platform::Window> window;
    // frameUpdated: the frame as assigned.
    platform::Rect frame;

    static DragTargetEvent dragEntered(std::shared_ptr<platform::View> view, const platform::DraggingInfo& info);
    static DragTargetEvent dragExited(std::shared_ptr<platform::View> view, const platform::DraggingInfo* info);
    static DragTargetEvent dragUpdated(std::shared_ptr<platform::View> view, const platform::DraggingInfo& info);
    static DragTargetEvent dragComplete(std::shared_ptr<platform::View> view, const platform::DraggingInfo& info);
    static DragTargetEvent mouseDown(std::shared_ptr<platform::View> view, const platform::Event& event);
    static DragTargetEvent willMoveToWindow(
        std::shared_ptr<platform::View> view, std::shared_ptr<platform::Window> window);
    static DragTargetEvent didMoveToWindow(
        std::shared_ptr<platform::View> view, std::shared_ptr<platform::Window> window);
    static DragTargetEvent frameUpdated(std::shared_ptr<platform::View> view, const platform::Rect& frame);

    std::string description() const;
};

const char* description(DragTargetEvent::Kind kind);

// The owner's callback. It answers whether it took the event; the answer counts only for
// dragComplete, where false tells the dragging source that the drop was not performed.
using DragTargetEventHandler = std::function<bool(const DragTargetEvent&)>;

// The lighter variant for widgets that only pass on the dragging information.
struct DragEvent {
    enum class Kind { entered, exited, ended, updated };

    Kind kind;
    // May be absent for exited.
    std::shared_ptr<const platform::DraggingInfo> info;

    static DragEvent make(Kind kind, const platform::DraggingInfo* info);
};

using DragEventHandler = std::function<void(const DragEvent&)>;

} // namespace VURIV
