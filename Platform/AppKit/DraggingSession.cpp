/*
 * Implements drag and drop: what a drop target sees of a drag, the routing of each move to a
 * destination view, outgoing sessions run through Qt, and drop handling on our windows.
 * DropTracker finds the destination under the pointer and calls its enter, update, exit and drop
 * methods in order. DraggingSession wraps a tracker for a drag that began in this process, and
 * tells its source exactly once how the drag ended. Qt runs the outgoing drag in its nested loop,
 * and activeQtSession lets our windows' drop callbacks find the session meanwhile. Drags from
 * other programs get a tracker of their own, with a pasteboard that declares only types until the
 * drop fills it.
 */
#include "Platform/AppKit/DraggingSession.hpp"

#include "Platform/AppKit/Detail/DragPictures.hpp"
#include "Platform/AppKit/Detail/IncomingItems.hpp"
#include "Platform/AppKit/Detail/OutgoingItems.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Qt/AppKit/DragAndDrop.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace platform {

// ---- Dragging information and destinations

DraggingInfo::DraggingInfo(std::shared_ptr<Pasteboard> pasteboard, std::weak_ptr<DraggingSource> source,
    DragOperation mask, int sequenceNumber)
    : m_pasteboard(std::move(pasteboard))
    , m_source(std::move(source))
    , m_mask(mask)
    , m_sequenceNumber(sequenceNumber)
{
}

// The window is held weakly, so a drag does not keep its destination window alive; the location is
// in that window's base coordinates.
void DraggingInfo::setDraggingLocation(const std::shared_ptr<Window>& window, Point location)
{
    m_window = window;
    m_location = location;
}

// For sequence 3 at (10, 20) with mask copy|move, this yields "<DraggingInfo 3 at (10, 20) mask:
// 17>".
std::string DraggingInfo::description() const
{
    std::ostringstream out;
    out << "<DraggingInfo " << m_sequenceNumber << " at (" << m_location.x << ", " << m_location.y
        << ") mask: " << m_mask.rawValue << ">";
    return out.str();
}

// m_enteredOperation is written by DropTracker::moveTo right after draggingEntered, so the default
// keeps answering what the destination said on entry.
DragOperation DraggingDestination::draggingUpdated(DraggingInfo&)
{
    return m_enteredOperation;
}

// ---- Drop tracker

namespace {

    // Null when the view does not derive from DraggingDestination, and for a null view.
    DraggingDestination* asDestination(const std::shared_ptr<View>& view)
    {
        return dynamic_cast<DraggingDestination*>(view.get());
    }

} // namespace

DropTracker::DropTracker(std::shared_ptr<DraggingInfo> info)
    : m_info(std::move(info))
{
}

// The walk starts at the deepest view under the point and climbs through superviews, so an inner
// registered destination wins over an outer one. A view qualifies only if it is a
// DraggingDestination and is registered for at least one of the pasteboard's types; with no types
// nothing qualifies.
std::shared_ptr<View> DropTracker::destinationAt(
    const Window& window, Point location, const std::vector<PasteboardType>& types)
{
    auto content = window.contentView();
    if (!content)
        return nullptr;
    for (auto view = content->hitTest(location); view; view = view->superview()) {
        if (!asDestination(view))
            continue;
        auto& registered = view->registeredDraggedTypes();
        bool takes = std::any_of(types.begin(), types.end(), [&](const PasteboardType& type) {
            return std::find(registered.begin(), registered.end(), type.rawValue) != registered.end();
        });
        if (takes)
            return view;
    }
    return nullptr;
}

// Changing target exits the old destination and enters the new one, while the same target gets
// draggingUpdated. A null window or no target exits any current destination and answers none. The
// answer is masked by the source's mask: a destination answering copy|move (17) under a copy-only
// mask (1) yields copy.
DragOperation DropTracker::moveTo(const std::shared_ptr<Window>& window, Point location)
{
    m_info->setDraggingLocation(window, location);
    std::shared_ptr<View> target;
    if (window)
        target = destinationAt(*window, location, m_info->draggingPasteboard()->types());
    auto current = m_destination.lock();
    if (current && current != target) {
        // The tracker forgets the old destination and operation before telling it, so
        // draggingExited already sees a tracker with no destination.
        m_destination.reset();
        m_operation = DragOperation::none;
        asDestination(current)->draggingExited(m_info.get());
    }
    if (!target)
        return m_operation = DragOperation::none;
    auto* destination = asDestination(target);
    DragOperation answer;
    if (current != target) {
        m_destination = target;
        answer = destination->draggingEntered(*m_info);
        destination->m_enteredOperation = answer;
    } else {
        answer = destination->draggingUpdated(*m_info);
    }
    return m_operation = answer & m_info->draggingSourceOperationMask();
}

// The destination and operation are taken and cleared first, so a second drop answers none. An
// empty last operation means the destination never accepted, so it only hears draggingExited.
// prepareForDragOperation short-circuits performDragOperation; concludeDragOperation follows only
// success, while draggingEnded follows either outcome.
DragOperation DropTracker::drop()
{
    auto target = m_destination.lock();
    m_destination.reset();
    if (!target)
        return DragOperation::none;
    auto* destination = asDestination(target);
    auto operation = std::exchange(m_operation, DragOperation::none);
    if (operation.isEmpty()) {
        destination->draggingExited(m_info.get());
        return DragOperation::none;
    }
    bool done = destination->prepareForDragOperation(*m_info) && destination->performDragOperation(*m_info);
    if (done)
        destination->concludeDragOperation(m_info.get());
    destination->draggingEnded(*m_info);
    return done ? operation : DragOperation::none;
}

// Safe to call with no destination: state is cleared and draggingExited goes only to a destination
// still alive.
void DropTracker::exit()
{
    auto target = m_destination.lock();
    m_destination.reset();
    m_operation = DragOperation::none;
    if (target)
        asDestination(target)->draggingExited(m_info.get());
}

// ---- Sessions

DraggingSession::DraggingSession(std::vector<DraggingItem> items, std::shared_ptr<DraggingSource> source,
    std::shared_ptr<View> sourceView, std::shared_ptr<Pasteboard> pasteboard, int sequenceNumber)
    : m_items(std::move(items))
    , m_source(std::move(source))
    , m_sourceView(sourceView)
    , m_info(std::make_shared<DraggingInfo>(std::move(pasteboard), m_source, DragOperation::none, sequenceNumber))
    , m_tracker(m_info)
{
}

std::shared_ptr<Pasteboard> DraggingSession::draggingPasteboard() const
{
    return m_info->draggingPasteboard();
}

// After end() the source is gone, so the mask is none from then on.
DragOperation DraggingSession::sourceOperationMask(DraggingContext context)
{
    return m_source ? m_source->draggingSessionSourceOperationMaskForDraggingContext(*this, context)
                    : DragOperation::none;
}

// Refreshed on each move because the source may allow different operations inside and outside the
// application.
void DraggingSession::updateMask(DraggingContext context)
{
    m_info->setDraggingSourceOperationMask(sourceOperationMask(context));
}

// A null window counts as leaving for outside, at the last known screen location. The source hears
// screen coordinates, while the tracker works in the window's base coordinates.
DragOperation DraggingSession::moveTo(const std::shared_ptr<Window>& window, Point location)
{
    if (m_ended)
        return DragOperation::none;
    if (!window)
        return moveOutside(m_screenLocation);
    m_screenLocation = window->convertPointToScreen(location);
    updateMask(DraggingContext::withinApplication);
    if (m_source)
        m_source->draggingSessionMovedToPoint(*this, m_screenLocation);
    return m_tracker.moveTo(window, location);
}

// Moving the tracker to no window makes the current destination hear draggingExited.
DragOperation DraggingSession::moveOutside(Point screenPoint)
{
    if (m_ended)
        return DragOperation::none;
    m_screenLocation = screenPoint;
    updateMask(DraggingContext::outsideApplication);
    if (m_source)
        m_source->draggingSessionMovedToPoint(*this, m_screenLocation);
    return m_tracker.moveTo(nullptr, {});
}

// The tracker's result goes to the source through end(), so the source learns what the destination
// did.
DragOperation DraggingSession::drop()
{
    if (m_ended)
        return DragOperation::none;
    auto operation = m_tracker.drop();
    end(operation);
    return operation;
}

// The destination hears draggingExited first, then the source hears the end with none.
void DraggingSession::cancel()
{
    if (m_ended)
        return;
    m_tracker.exit();
    end(DragOperation::none);
}

// m_ended makes end() run once; every public entry point also checks it, so an ended session
// ignores later moves and drops.
void DraggingSession::end(DragOperation operation)
{
    if (m_ended)
        return;
    m_ended = true;
    // The source goes first out of the session, so that it may start another drag from its callback.
    auto source = std::exchange(m_source, nullptr);
    if (source)
        source->draggingSessionEndedAtPoint(*this, m_screenLocation, operation);
}

// ---- Back ends

std::vector<qt::DragPicture> detail::dragPictures(
    const std::vector<DraggingItem>& items, const View& source, Point pointerInWindow, double scale)
{
    // Items with no image, an empty frame or no bitmap are left out, so the result may be shorter
    // than items.
    std::vector<qt::DragPicture> pictures;
    for (const auto& item : items) {
        const auto& image = item.imageContents();
        if (!image || item.draggingFrame().isEmpty())
            continue;
        // Frames go to window base coordinates, and pixel size is frame size times scale: a 40 by
        // 20 frame at scale 2 asks for 80 by 40 pixels. With the pointer at (100, 50) and a frame
        // with minX 90 and maxY 60, the picture sits at (-10, -10) from the pointer, that is 10
        // points left of it and 10 above it.
        const Rect frame = source.convertRectToView(item.draggingFrame(), nullptr);
        auto bitmap = image->bitmapForPixelSize(
            int(std::lround(frame.width() * scale)), int(std::lround(frame.height() * scale)));
        if (!bitmap || bitmap->isNull())
            continue;
        // The window's base coordinates run up; the picture's place from the pointer runs down.
        pictures.push_back({ std::move(*bitmap), frame.minX() - pointerInWindow.x, pointerInWindow.y - frame.maxY(),
            frame.width(), frame.height() });
    }
    return pictures;
}

namespace {

    // The session a Qt drag of ours is carrying, for our own windows to find its source and items.
    std::weak_ptr<DraggingSession>& activeQtSession()
    {
        // Weak, so the slot never keeps an ended session alive.
        static std::weak_ptr<DraggingSession> session;
        return session;
    }

    // Qt's drag sessions: the drag runs in Qt's nested loop, started from the main queue so that
    // beginDraggingSession has returned (and the source has kept its session) before it can end.
    class QtDraggingBackend final : public DraggingBackend {
    public:
        void run(const std::shared_ptr<DraggingSession>& session) override
        {
            // The block captures the session by value, keeping it alive until the drag finishes
            // even if the caller drops its pointer.
            DispatchQueue::main()->async([session] {
                auto view = session->sourceView();
                auto window = view ? view->window() : nullptr;
                auto* surface = window ? window->surface() : nullptr;
                // With no native surface no drag can run, so the session ends at once and the
                // source hears none.
                if (!surface) {
                    session->cancel();
                    return;
                }
                activeQtSession() = session;
                // Qt asks once for what the drag allows anywhere; our own windows ask again as it moves.
                auto allowed = session->sourceOperationMask(DraggingContext::outsideApplication)
                    | session->sourceOperationMask(DraggingContext::withinApplication);
                // execDrag blocks in Qt's nested loop; during it, drop callbacks on our windows
                // reach this session through activeQtSession.
                auto result = qt::execDrag(*surface,
                    detail::outgoingItems(session->draggingPasteboard()->pasteboardItems()), allowed.rawValue,
                    detail::dragPictures(
                        session->draggingItems(), *view, session->originInWindow(), window->backingScaleFactor()));
                activeQtSession().reset();
                window->endMouseDownTracking();
                // A drop on one of our windows was performed by the tracker; elsewhere Qt tells the result.
                session->tracker().exit();
                // A drop on our own window goes through the tracker alone and leaves the session
                // open, so end() reports Qt's result here; after cancel() it does nothing.
                session->end(DragOperation { result });
            });
        }
    };

    // The first call answers 1; outgoing sessions and drags from other programs share the same
    // sequence.
    int nextSequenceNumber()
    {
        static int number = 0;
        return ++number;
    }

} // namespace

std::shared_ptr<DraggingBackend> DraggingBackend::makeDefault()
{
    return std::make_shared<QtDraggingBackend>();
}

std::shared_ptr<DraggingSession> beginDraggingSession(
    View& view, std::vector<DraggingItem> items, const Event& event, const std::shared_ptr<DraggingSource>& source)
{
    // The shared drag pasteboard is cleared and then filled with each item's writer, in item
    // order.
    auto pasteboard = Pasteboard::withName(Pasteboard::dragName);
    pasteboard->clearContents();
    std::vector<std::shared_ptr<const PasteboardWriting>> writers;
    for (auto& item : items)
        writers.push_back(item.item());
    pasteboard->writeObjects(writers);

    auto session = std::make_shared<DraggingSession>(std::move(items), source,
        std::static_pointer_cast<View>(view.shared_from_this()), pasteboard, nextSequenceNumber());
    auto window = view.window();
    // Without a window the screen location falls back to the event's window coordinates.
    session->m_originInWindow = event.locationInWindow();
    session->m_screenLocation
        = window ? window->convertPointToScreen(event.locationInWindow()) : event.locationInWindow();
    // The mask is set before willBegin, so the session's info already carries what the source
    // allows.
    session->updateMask(DraggingContext::withinApplication);
    if (source)
        source->draggingSessionWillBeginAtPoint(*session, session->m_screenLocation);
    // With the Qt backend the drag starts later from the main queue, so the caller has the session
    // before any callback can end it.
    DraggingBackend::current()->run(session);
    return session;
}

// ---- Qt drops on our windows

namespace {

    // These two types are copied as URL items with their values, never promised.
    constexpr const char* fileURLIdentifier = "public.file-url";
    constexpr const char* urlIdentifier = "public.url";

    bool isURLIdentifier(const std::string& identifier)
    {
        return identifier == fileURLIdentifier || identifier == urlIdentifier;
    }

    // The pasteboard of a drag from another program while it moves: the types it offers, no data.
    // Reading the data takes as long as the other program needs to hand it over, and a drop target
    // must answer each move at once, or the other program drops where the pointer was long ago, or
    // gives up.
    std::shared_ptr<Pasteboard> offeredTypes(const qt::IncomingSource& source)
    {
        // Each external drag gets a fresh pasteboard that declares its types with no owner and no
        // data.
        std::vector<PasteboardType> types;
        for (auto& identifier : source.identifiers())
            types.emplace_back(identifier);
        auto pasteboard = Pasteboard::withUniqueName();
        pasteboard->declareTypes(types, nullptr);
        return pasteboard;
    }

} // namespace

namespace detail {

    // Each URL item becomes a pasteboard item holding all its values now. Every other type becomes
    // a promise on the first item, created if there were no URL items. Promises read through
    // `reading`, which points at the source only while the drop callback runs; afterwards the
    // synchronous read leaves the type empty and the loader logs and fails as unreadable.
    void offerDroppedData(Pasteboard& pasteboard, const qt::IncomingSource& source,
        const std::shared_ptr<const qt::IncomingSource*>& reading)
    {
        std::vector<std::shared_ptr<PasteboardItem>> items;
        for (auto& incoming : source.urlItems()) {
            auto item = PasteboardItem::make();
            for (auto& [identifier, bytes] : incoming.values)
                item->setDataForType(std::move(bytes), PasteboardType(identifier));
            items.push_back(std::move(item));
        }
        for (auto& identifier : source.identifiers()) {
            if (isURLIdentifier(identifier))
                continue;
            if (items.empty())
                items.push_back(PasteboardItem::make());
            items.front()->addPromisedType(
                PasteboardType(identifier),
                [reading, identifier](PasteboardItem& item, const PasteboardType& type) {
                    if (auto* source = *reading)
                        if (auto bytes = source->data(identifier))
                            item.setDataForType(std::move(*bytes), type);
                },
                [reading, identifier](std::size_t maximumBytes, PasteboardItem::LoadCompletion completion) {
                    auto* source = *reading;
                    if (!source) {
                        osLog({ "com.muvola.platform", "AppKit" }, LogType::error,
                            "Could not read the dropped " + identifier + ": the drop had ended before the read began");
                        completion(nullptr, PasteboardReadFailure::unreadable);
                        // The loader must return a callable, so this path returns one that does
                        // nothing.
                        return std::function<void()>([] {});
                    }
                    return source->load(identifier, maximumBytes,
                        [completion = std::move(completion)](
                            std::optional<qt::Bytes> bytes, std::optional<qt::ReadFailure> failure) {
                            // When Qt returns neither bytes nor a failure, the read counts as
                            // unreadable.
                            if (bytes)
                                completion(std::make_shared<const Data>(std::move(*bytes)), std::nullopt);
                            else
                                completion(nullptr, failure.value_or(PasteboardReadFailure::unreadable));
                        });
                });
        }
        // This replaces the types-only contents declared by offeredTypes, so the drop target reads
        // the real items.
        pasteboard.clearContents();
        pasteboard.writeObjects(std::vector<std::shared_ptr<const PasteboardWriting>>(items.begin(), items.end()));
    }

} // namespace detail

void installDraggingDestination(Window& window)
{
    // A window without a native surface gets no drop target.
    auto* surface = window.surface();
    if (!surface)
        return;
    // Shared by every copy of the callback; holds the external drag's tracker from enter until
    // leave or drop.
    struct State {
        std::unique_ptr<DropTracker> external;
    };
    auto state = std::make_shared<State>();
    // Weak, so the installed callback never keeps the window alive; once it is gone every phase
    // answers 0.
    std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(window.shared_from_this());
    qt::installDropTarget(*surface,
        [weak, state](qt::DropPhase phase, double x, double y, const qt::IncomingSource* source,
            qt::OperationMask allowed, bool fromThisProcess) -> qt::OperationMask {
            auto window = weak.lock();
            if (!window)
                return 0;
            auto content = window->contentRectForFrameRect(window->frame());
            // Qt's y runs down from the top of the content; with a content height of 300, y = 20
            // becomes 280.
            Point location { x, content.size.height - y };
            // A drag from this process with no active session is handled as external.
            auto session = fromThisProcess ? activeQtSession().lock() : nullptr;
            // Each enter of an external drag builds a new tracker whose mask is what Qt allows.
            if (phase == qt::DropPhase::enter && !session)
                state->external = std::make_unique<DropTracker>(std::make_shared<DraggingInfo>(offeredTypes(*source),
                    std::weak_ptr<DraggingSource>(), DragOperation { allowed }, nextSequenceNumber()));
            switch (phase) {
            case qt::DropPhase::enter:
            case qt::DropPhase::move:
                if (session)
                    return session->moveTo(window, location).rawValue;
                return state->external ? state->external->moveTo(window, location).rawValue : 0;
            case qt::DropPhase::leave:
                // Our own session only leaves its destination and stays open for Qt to end; an
                // external tracker is moved out and destroyed here.
                if (session)
                    session->tracker().exit();
                else if (auto tracker = std::move(state->external))
                    tracker->exit();
                return 0;
            case qt::DropPhase::drop: {
                // The final move makes the destination under the drop point current; the tracker
                // drops, and Qt's result later ends the session.
                if (session) {
                    session->moveTo(window, location);
                    return session->tracker().drop().rawValue;
                }
                auto tracker = std::move(state->external);
                if (!tracker)
                    return 0;
                // The pointer stays valid only during this callback and is cleared right after the
                // drop, so promises read later fail.
                auto reading = std::make_shared<const qt::IncomingSource*>(source);
                detail::offerDroppedData(*tracker->info().draggingPasteboard(), *source, reading);
                // The final move runs against the filled pasteboard, so draggingUpdated sees the
                // real data.
                tracker->moveTo(window, location);
                auto operation = tracker->drop().rawValue;
                *reading = nullptr;
                return operation;
            }
            }
            return 0;
        });
}

} // namespace platform
