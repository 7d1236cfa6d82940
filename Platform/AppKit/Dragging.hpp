#pragma once

#include "Platform/AppKit/PasteboardItem.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Image;
class Pasteboard;
class DraggingSession;
class View;
class Window;

// What a drag may do with its data, with the platform's bits.
struct DragOperation {
    std::uint64_t rawValue = 0;

    static const DragOperation none;
    static const DragOperation copy;
    static const DragOperation link;
    static const DragOperation generic;
    static const DragOperation private_;
    static const DragOperation move;
    static const DragOperation delete_;
    static const DragOperation every;

    constexpr DragOperation operator|(DragOperation other) const { return { rawValue | other.rawValue }; }
    constexpr DragOperation operator&(DragOperation other) const { return { rawValue & other.rawValue }; }
    constexpr bool contains(DragOperation other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool operator==(const DragOperation&) const = default;
};

inline constexpr DragOperation DragOperation::none { 0 };
inline constexpr DragOperation DragOperation::copy { 1 };
inline constexpr DragOperation DragOperation::link { 2 };
inline constexpr DragOperation DragOperation::generic { 4 };
inline constexpr DragOperation DragOperation::private_ { 8 };
inline constexpr DragOperation DragOperation::move { 16 };
inline constexpr DragOperation DragOperation::delete_ { 32 };
inline constexpr DragOperation DragOperation::every { UINT64_MAX };

// Whether a drag is over a window of this process or elsewhere.
enum class DraggingContext { outsideApplication = 0, withinApplication = 1 };

// The object a drag began from: it says what the drag allows and hears how it goes. Screen points
// are in screen coordinates (y up).
class DraggingSource {
public:
    virtual ~DraggingSource() = default;
    virtual DragOperation draggingSessionSourceOperationMaskForDraggingContext(
        DraggingSession& session, DraggingContext context)
        = 0;
    virtual void draggingSessionWillBeginAtPoint(DraggingSession&, Point) { }
    virtual void draggingSessionMovedToPoint(DraggingSession&, Point) { }
    virtual void draggingSessionEndedAtPoint(DraggingSession&, Point, DragOperation) { }
    virtual bool ignoreModifierKeysForDraggingSession(DraggingSession&) { return false; }
};

// What a drop target learns of the drag over it.
class DraggingInfo {
public:
    DraggingInfo(std::shared_ptr<Pasteboard> pasteboard, std::weak_ptr<DraggingSource> source, DragOperation mask,
        int sequenceNumber);

    // The drag's location in the destination window's base coordinates.
    Point draggingLocation() const { return m_location; }
    std::shared_ptr<Window> draggingDestinationWindow() const { return m_window.lock(); }
    std::shared_ptr<Pasteboard> draggingPasteboard() const { return m_pasteboard; }
    // The source when the drag began in this process; nullptr for drags from other programs.
    std::shared_ptr<DraggingSource> draggingSource() const { return m_source.lock(); }
    DragOperation draggingSourceOperationMask() const { return m_mask; }
    int draggingSequenceNumber() const { return m_sequenceNumber; }

    // Set by whoever moves the drag.
    void setDraggingLocation(const std::shared_ptr<Window>& window, Point location);
    void setDraggingSourceOperationMask(DragOperation mask) { m_mask = mask; }

    std::string description() const;

private:
    std::shared_ptr<Pasteboard> m_pasteboard;
    std::weak_ptr<DraggingSource> m_source;
    DragOperation m_mask;
    int m_sequenceNumber;
    Point m_location;
    std::weak_ptr<Window> m_window;
};

// A view (or window) that takes drops. A view takes part when it is registered for one of the
// pasteboard's types (View::registerForDraggedTypes) and derives from this class.
class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    virtual DragOperation draggingEntered(DraggingInfo&) { return DragOperation::none; }
    // The default repeats the answer of draggingEntered.
    virtual DragOperation draggingUpdated(DraggingInfo& info);
    // `info` may be absent.
    virtual void draggingExited(DraggingInfo*) { }
    virtual bool prepareForDragOperation(DraggingInfo&) { return true; }
    virtual bool performDragOperation(DraggingInfo&) { return false; }
    virtual void concludeDragOperation(DraggingInfo*) { }
    virtual void draggingEnded(DraggingInfo&) { }

private:
    friend class DropTracker;
    DragOperation m_enteredOperation;
};

// One dragged item: the object that writes its data and where it is drawn.
class DraggingItem {
public:
    explicit DraggingItem(std::shared_ptr<const PasteboardWriting> writer)
        : m_item(std::move(writer))
    {
    }

    const std::shared_ptr<const PasteboardWriting>& item() const { return m_item; }
    // In the source view's coordinates.
    Rect draggingFrame() const { return m_frame; }
    void setDraggingFrame(const Rect& frame, std::shared_ptr<Image> contents)
    {
        m_frame = frame;
        m_contents = std::move(contents);
    }
    const std::shared_ptr<Image>& imageContents() const { return m_contents; }

private:
    std::shared_ptr<const PasteboardWriting> m_item;
    Rect m_frame;
    std::shared_ptr<Image> m_contents;
};

} // namespace platform
