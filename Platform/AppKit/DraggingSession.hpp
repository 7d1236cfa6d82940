#pragma once

#include "Platform/AppKit/Dragging.hpp"
#include "Platform/Log/InstalledBackend.hpp"

#include <memory>
#include <vector>

namespace platform {

class Event;

// The destination side of one drag over the windows of this process: finds the drop target under the
// drag and tells it that the drag entered, moved, left or dropped. Every drag goes through it: drags
// begun here (simulated or through Qt) and drags from other programs. Main thread only.
class DropTracker {
public:
    explicit DropTracker(std::shared_ptr<DraggingInfo> info);

    DraggingInfo& info() { return *m_info; }
    const std::shared_ptr<DraggingInfo>& sharedInfo() const { return m_info; }

    // The drag is at `location` (the window's base coordinates) of `window`, or over no window of ours
    // when `window` is null. The target it leaves hears draggingExited, a new one draggingEntered, the
    // same one draggingUpdated. Answers what the target accepts within the source's mask.
    DragOperation moveTo(const std::shared_ptr<Window>& window, Point location);
    // Drops where the drag is: a target that accepted an operation is asked to prepare, perform and
    // conclude; a target that accepted none only hears draggingExited. Answers the operation done.
    DragOperation drop();
    // The drag left without a drop.
    void exit();

    std::shared_ptr<View> currentDestination() const { return m_destination.lock(); }
    DragOperation currentOperation() const { return m_operation; }

    // The view under `location` of `window` that takes a drag of these types, if any.
    static std::shared_ptr<View> destinationAt(
        const Window& window, Point location, const std::vector<PasteboardType>& types);

private:
    std::shared_ptr<DraggingInfo> m_info;
    std::weak_ptr<View> m_destination;
    DragOperation m_operation;
};

// A drag begun in this process (View's beginDraggingSession): its items on the drag pasteboard, its
// source, and where it is. A back end moves it and ends it. Main thread only.
class DraggingSession : public std::enable_shared_from_this<DraggingSession> {
public:
    DraggingSession(std::vector<DraggingItem> items, std::shared_ptr<DraggingSource> source,
        std::shared_ptr<View> sourceView, std::shared_ptr<Pasteboard> pasteboard, int sequenceNumber);

    const std::vector<DraggingItem>& draggingItems() const { return m_items; }
    std::shared_ptr<Pasteboard> draggingPasteboard() const;
    int draggingSequenceNumber() const { return m_info->draggingSequenceNumber(); }
    // The drag's location on the screen (y up).
    Point draggingLocation() const { return m_screenLocation; }
    // Where the drag began, in the source window's base coordinates.
    Point originInWindow() const { return m_originInWindow; }
    std::shared_ptr<View> sourceView() const { return m_sourceView.lock(); }
    bool animatesToStartingPositionsOnCancelOrFail() const { return m_animatesBack; }
    void setAnimatesToStartingPositionsOnCancelOrFail(bool on) { m_animatesBack = on; }
    bool hasEnded() const { return m_ended; }
    // What the source allows in a context (none once the session ended).
    DragOperation sourceOperationMask(DraggingContext context);

    // Driving, for back ends and tests.
    // Over `window` at `location` (base coordinates), or outside our windows at `screenPoint` when
    // `window` is null. The source hears that the drag moved.
    DragOperation moveTo(const std::shared_ptr<Window>& window, Point location);
    DragOperation moveOutside(Point screenPoint);
    // Drops where the drag is and ends the session with the operation done.
    DragOperation drop();
    // Ends without a drop.
    void cancel();
    // Ends the session: the source hears where and with which operation; it lets go of the source.
    void end(DragOperation operation);

    DropTracker& tracker() { return m_tracker; }

private:
    friend std::shared_ptr<DraggingSession> beginDraggingSession(
        View&, std::vector<DraggingItem>, const Event&, const std::shared_ptr<DraggingSource>&);
    void updateMask(DraggingContext context);

    std::vector<DraggingItem> m_items;
    std::shared_ptr<DraggingSource> m_source;
    std::weak_ptr<View> m_sourceView;
    std::shared_ptr<DraggingInfo> m_info;
    DropTracker m_tracker;
    Point m_screenLocation;
    Point m_originInWindow;
    bool m_animatesBack = true;
    bool m_ended = false;
};

// Begins a drag from `view`: the items go on the drag pasteboard (their writers are asked for data
// only when it is read), the source hears that the session begins at the event's location, and the
// current back end takes the session over after this call returns.
std::shared_ptr<DraggingSession> beginDraggingSession(
    View& view, std::vector<DraggingItem> items, const Event& event, const std::shared_ptr<DraggingSource>& source);

// Runs the sessions that beginDraggingSession starts.
class DraggingBackend : public InstalledBackend<DraggingBackend> {
public:
    virtual ~DraggingBackend() = default;
    virtual void run(const std::shared_ptr<DraggingSession>& session) = 0;

    // Qt's drag sessions.
    static std::shared_ptr<DraggingBackend> makeDefault();
};

// Lets the window's Qt surface take drops: Qt drags over it, from this process or another, go through
// a DropTracker. Called when the window makes its surface.
void installDraggingDestination(Window& window);

} // namespace platform
