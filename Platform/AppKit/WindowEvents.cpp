#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Control.hpp"
#include "Platform/AppKit/Cursor.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/Toolbar.hpp"
#include "Platform/AppKit/TrackingArea.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/WindowController.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include <algorithm>
#include <optional>

namespace platform {

namespace {

    qt::CursorShape surfaceCursor(Cursor::Shape shape)
    {
        switch (shape) {
        case Cursor::Shape::iBeam:
            return qt::CursorShape::iBeam;
        case Cursor::Shape::pointingHand:
            return qt::CursorShape::pointingHand;
        case Cursor::Shape::closedHand:
            return qt::CursorShape::closedHand;
        case Cursor::Shape::openHand:
            return qt::CursorShape::openHand;
        case Cursor::Shape::resizeLeft:
        case Cursor::Shape::resizeRight:
        case Cursor::Shape::resizeLeftRight:
            return qt::CursorShape::resizeLeftRight;
        case Cursor::Shape::resizeUp:
        case Cursor::Shape::resizeDown:
        case Cursor::Shape::resizeUpDown:
            return qt::CursorShape::resizeUpDown;
        case Cursor::Shape::crosshair:
            return qt::CursorShape::crosshair;
        case Cursor::Shape::operationNotAllowed:
            return qt::CursorShape::forbidden;
        case Cursor::Shape::dragLink:
            return qt::CursorShape::dragLink;
        case Cursor::Shape::dragCopy:
            return qt::CursorShape::dragCopy;
        default:
            return qt::CursorShape::arrow;
        }
    }

    void collectVisibleViews(View& view, std::vector<std::shared_ptr<View>>& out)
    {
        if (view.isHidden())
            return;
        out.push_back(std::static_pointer_cast<View>(view.shared_from_this()));
        for (auto& subview : view.subviews())
            collectVisibleViews(*subview, out);
    }

} // namespace

std::shared_ptr<View> Window::hitTestViews(Point location) const
{
    if (m_toolbar && m_toolbar->m_view && toolbarHeight() > 0) {
        if (auto hit = m_toolbar->m_view->hitTest(location))
            return hit;
        if (location.y >= contentRectForFrameRect(m_frame).size.height)
            return nullptr;
    }
    return m_contentView ? m_contentView->hitTest(location) : nullptr;
}

// MARK: Events

void Window::sendEvent(const std::shared_ptr<Event>& eventPointer)
{
    auto self = selfWindow();
    const Event& event = *eventPointer;
    switch (event.type()) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDragged:
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
    case EventType::mouseMoved:
    case EventType::scrollWheel:
        dispatchMouse(eventPointer);
        return;
    case EventType::mouseEntered:
    case EventType::mouseExited:
        if (auto area = event.trackingArea())
            if (auto owner = area->owner())
                event.type() == EventType::mouseEntered ? owner->mouseEntered(event) : owner->mouseExited(event);
        return;
    case EventType::keyDown: {
        dismissToolTip(std::nullopt);
        if (attachedSheet())
            return;
        // Return presses the control that has the keyboard, as Space does, before the default button
        // may answer it: the person chose that button by Tab, and its ring says so.
        if ((event.keyCode() == keyCode::return_ || event.keyCode() == keyCode::keypadEnter)
            && !event.isShortcutChord())
            if (auto control = std::dynamic_pointer_cast<Control>(firstResponder());
                control && control->isEnabled() && control->performKeyboardClickOnce(event))
                return;
        if (performKeyEquivalent(event))
            return;
        if (auto menu = Application::shared()->mainMenu(); menu && menu->performKeyEquivalent(event))
            return;
        auto responder = firstResponder();
        (responder ? *responder : static_cast<Responder&>(*this)).keyDown(event);
        return;
    }
    case EventType::appKitDefined:
        if (event.subtype() == hostedInputSubtype)
            dismissToolTip(event.data1() ? std::optional(event.locationInWindow()) : std::nullopt);
        return;
    case EventType::keyUp: {
        auto responder = firstResponder();
        (responder ? *responder : static_cast<Responder&>(*this)).keyUp(event);
        return;
    }
    case EventType::flagsChanged: {
        auto responder = firstResponder();
        (responder ? *responder : static_cast<Responder&>(*this)).flagsChanged(event);
        return;
    }
    default:
        return;
    }
}

void Window::dispatchMouse(const std::shared_ptr<Event>& eventPointer)
{
    const Event& event = *eventPointer;
    auto location = event.locationInWindow();
    m_lastMouseLocation = location;
    if (m_ignoresMouseEvents)
        return;
    auto type = event.type();
    bool isDown
        = type == EventType::leftMouseDown || type == EventType::rightMouseDown || type == EventType::otherMouseDown;
    bool isDrag = type == EventType::leftMouseDragged || type == EventType::rightMouseDragged
        || type == EventType::otherMouseDragged;
    bool isUp = type == EventType::leftMouseUp || type == EventType::rightMouseUp || type == EventType::otherMouseUp;

    if (type == EventType::mouseMoved || isDrag) {
        updateTracking(event, isDrag);
        if (type == EventType::mouseMoved) {
            updateCursor(location);
            updateToolTip(location);
        }
    }
    // A window with a sheet takes no clicks: the sheet is window-modal. The release of a press that
    // began before the sheet came (a button that opens it on mouse-down) still reaches the view that
    // had the press, so that the view lets go of its pressed look.
    if (attachedSheet() && !(isUp && holdsPress()) && (isDown || isUp || isDrag || type == EventType::scrollWheel))
        return;

    std::shared_ptr<View> hit = hitTestViews(location);
    if (isDown) {
        dismissToolTip(location);
        // The click that activates a window is also a click in it, as in every program of the
        // window system. The toolkit asks for the activation on the press itself, and whether the
        // window system's word of it is handled before the press or after is chance: a press that
        // counted only as activation would be lost now and then.
        if (type == EventType::leftMouseDown && !isKeyWindow() && canBecomeKeyWindow())
            makeKeyAndOrderFront();
        if (type == EventType::leftMouseDown)
            if (const unsigned edges = resizeEdgesAt(location)) {
                performWindowResize(edges, event);
                return;
            }
        // A window movable by its background is dragged from any view that lets it; the view
        // sees nothing of that click.
        if (type == EventType::leftMouseDown && m_movableByBackground && hit && hit->mouseDownCanMoveWindow()) {
            performWindowDrag(event);
            return;
        }
        // The view's containers have a say: a table keeps the labels of unselected rows from it.
        if (hit && type == EventType::leftMouseDown && hit->takesKeyboardOnClick()
            && hit->validateProposedFirstResponder(*hit, &event))
            makeFirstResponder(hit);
        m_mouseDownView = hit;
        Responder& target = hit ? static_cast<Responder&>(*hit) : static_cast<Responder&>(*this);
        if (type == EventType::leftMouseDown)
            target.mouseDown(event);
        else if (type == EventType::rightMouseDown)
            target.rightMouseDown(event);
        else
            target.otherMouseDown(event);
        return;
    }
    if (isDrag || isUp) {
        auto down = m_mouseDownView.lock();
        if (isUp)
            m_mouseDownView.reset();
        if (!down)
            return;
        switch (type) {
        case EventType::leftMouseDragged:
            down->mouseDragged(event);
            break;
        case EventType::rightMouseDragged:
            down->rightMouseDragged(event);
            break;
        case EventType::otherMouseDragged:
            down->otherMouseDragged(event);
            break;
        case EventType::leftMouseUp:
            down->mouseUp(event);
            break;
        case EventType::rightMouseUp:
            down->rightMouseUp(event);
            break;
        default:
            down->otherMouseUp(event);
            break;
        }
        if (isUp)
            updateTracking(event, false);
        return;
    }
    if (type == EventType::scrollWheel) {
        if (hit)
            hit->scrollWheel(event);
        return;
    }
    if (type == EventType::mouseMoved && m_acceptsMouseMoved)
        if (auto responder = firstResponder(); responder && responder.get() != this)
            responder->mouseMoved(event);
}

void Window::updateTracking(const Event& event, bool dragging)
{
    if (!m_contentView)
        return;
    auto location = event.locationInWindow();
    std::vector<std::shared_ptr<View>> views;
    collectVisibleViews(*m_contentView, views);
    std::vector<std::shared_ptr<TrackingArea>> entered;
    std::vector<std::shared_ptr<TrackingArea>> exited;
    std::vector<std::shared_ptr<TrackingArea>> moved;
    bool key = isKeyWindow();
    auto responder = firstResponder();
    for (auto& view : views) {
        for (auto& area : std::vector(view->trackingAreas())) {
            auto options = area->options();
            if (dragging && !options.contains(TrackingAreaOptions::enabledDuringMouseDrag))
                continue;
            bool active = options.contains(TrackingAreaOptions::activeAlways)
                || options.contains(TrackingAreaOptions::activeInActiveApp)
                || (options.contains(TrackingAreaOptions::activeInKeyWindow) && key)
                || (options.contains(TrackingAreaOptions::activeWhenFirstResponder) && responder == view);
            auto rect = options.contains(TrackingAreaOptions::inVisibleRect) ? view->visibleRect() : area->rect();
            auto local = view->convertPointFromView(location, nullptr);
            bool inside = active && view->mouseInRect(local, rect);
            if (inside && !area->m_inside)
                entered.push_back(area);
            else if (!inside && area->m_inside)
                exited.push_back(area);
            else if (inside && options.contains(TrackingAreaOptions::mouseMoved))
                moved.push_back(area);
            area->m_inside = inside;
        }
    }
    auto send = [&](const std::shared_ptr<TrackingArea>& area, EventType type) {
        auto owner = area->owner();
        if (!owner)
            return;
        auto options = area->options();
        auto out
            = Event::enterExitEvent(type, location, event.modifierFlags(), event.timestamp(), m_windowNumber, 0, area);
        if (type == EventType::mouseEntered) {
            if (options.contains(TrackingAreaOptions::mouseEnteredAndExited))
                owner->mouseEntered(*out);
            if (options.contains(TrackingAreaOptions::cursorUpdate))
                owner->cursorUpdate(*out);
        } else if (options.contains(TrackingAreaOptions::mouseEnteredAndExited)) {
            owner->mouseExited(*out);
        }
    };
    for (auto& area : exited)
        send(area, EventType::mouseExited);
    for (auto& area : entered)
        send(area, EventType::mouseEntered);
    for (auto& area : moved)
        if (auto owner = area->owner())
            owner->mouseMoved(event);
}

void Window::exitAllTrackingAreas(const Event* event)
{
    if (!m_contentView)
        return;
    std::vector<std::shared_ptr<View>> views;
    collectVisibleViews(*m_contentView, views);
    for (auto& view : views)
        for (auto& area : std::vector(view->trackingAreas())) {
            if (!area->m_inside)
                continue;
            area->m_inside = false;
            if (auto owner = area->owner();
                owner && area->options().contains(TrackingAreaOptions::mouseEnteredAndExited)) {
                auto out = Event::enterExitEvent(EventType::mouseExited, m_lastMouseLocation,
                    event ? event->modifierFlags() : ModifierFlags {}, event ? event->timestamp() : Event::uptime(),
                    m_windowNumber, 0, area);
                owner->mouseExited(*out);
            }
        }
}

void Window::updateCursor(Point location)
{
    if (!m_cursorRectsEnabled || !m_contentView)
        return;
    if (!m_cursorRectsValid)
        resetCursorRects();
    std::vector<std::shared_ptr<View>> views;
    collectVisibleViews(*m_contentView, views);
    std::shared_ptr<Cursor> cursor;
    // Later views lie above earlier ones; the topmost rectangle wins.
    for (auto it = views.rbegin(); it != views.rend() && !cursor; ++it) {
        auto local = (*it)->convertPointFromView(location, nullptr);
        auto& rects = (*it)->cursorRects();
        for (auto rect = rects.rbegin(); rect != rects.rend(); ++rect)
            if ((*it)->mouseInRect(local, rect->rect)) {
                cursor = rect->cursor;
                break;
            }
    }
    // Where a press would resize the window, the pointer says so.
    using Edge = qt::WindowSurface::ResizeEdge;
    std::optional<qt::CursorShape> shape;
    if (const unsigned edges = resizeEdgesAt(location)) {
        const bool sideways = edges & (Edge::left | Edge::right), upDown = edges & (Edge::top | Edge::bottom);
        // A corner resizes both ways: its pointer is the diagonal one.
        if (sideways && upDown)
            shape = bool(edges & Edge::left) == bool(edges & Edge::top) ? qt::CursorShape::resizeTopLeftBottomRight
                                                                        : qt::CursorShape::resizeTopRightBottomLeft;
        else
            shape = sideways ? qt::CursorShape::resizeLeftRight : qt::CursorShape::resizeUpDown;
    }
    if (!cursor)
        cursor = Cursor::arrow();
    if (auto* shown = surface())
        shown->setCursor(shape ? *shape : surfaceCursor(cursor->shape()));
}

void Window::updateToolTip(Point location)
{
    if (!m_contentView)
        return;
    m_toolTipLocation = location;
    auto holder = toolTipHolderAt(location);
    // Within the same view a tooltip put away stays away: the window manager's crossing and motion
    // events that follow a click are no new visit.
    if (holder == m_toolTipView.lock())
        return;
    m_toolTipView = holder;
    m_toolTipShown = false;
    m_toolTipDismissed = false;
    const unsigned wait = ++m_toolTipWait;
    auto* shown = surface();
    if (!shown)
        return;
    shown->showToolTip({}, 0, 0);
    if (!holder)
        return;
    // Shown once the mouse has rested on the view for a moment.
    std::weak_ptr<Window> weakSelf = selfWindow();
    std::weak_ptr<View> weakView = holder;
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + toolTipDelay, [weakSelf, weakView, wait] {
        auto self = weakSelf.lock();
        auto view = weakView.lock();
        if (!self || !view || self->m_toolTipWait != wait || self->m_toolTipView.lock() != view)
            return;
        self->showToolTipNow(*view);
    });
}

std::shared_ptr<View> Window::toolTipHolderAt(Point location) const
{
    for (auto view = hitTestViews(location); view; view = view->superview())
        if (!view->toolTip().empty())
            return view;
    return nullptr;
}

void Window::dismissToolTip(std::optional<Point> location)
{
    // A press may come without a move before it (the pointer came in while another window had it).
    if (location && m_contentView) {
        m_toolTipLocation = location;
        m_toolTipView = toolTipHolderAt(*location);
    }
    ++m_toolTipWait;
    if (auto* shown = surface())
        shown->showToolTip({}, 0, 0);
    m_toolTipShown = false;
    m_toolTipDismissed = !m_toolTipView.expired();
}

void Window::forgetToolTipView()
{
    ++m_toolTipWait;
    if (m_toolTipShown)
        if (auto* shown = surface())
            shown->showToolTip({}, 0, 0);
    m_toolTipView.reset();
    // A tooltip that changes later is not the one the pointer rests on: it shows nothing.
    m_toolTipLocation.reset();
    m_toolTipShown = false;
    m_toolTipDismissed = false;
}

void Window::showToolTipNow(const View& view)
{
    auto* shown = surface();
    if (!shown || !m_toolTipLocation)
        return;
    auto content = drawnRectForFrameRect(m_frame);
    const auto look = view.effectiveAppearance();
    shown->showToolTip(
        view.toolTip(), m_toolTipLocation->x, content.size.height - m_toolTipLocation->y, look && look->isDark());
    m_toolTipShown = !view.toolTip().empty();
}

void Window::toolTipDidChange(const View& view)
{
    auto holder = m_toolTipView.lock();
    if (holder.get() == &view) {
        // On screen: the new text replaces the old at once; not yet shown: the wait reads the new text.
        if (m_toolTipShown)
            showToolTipNow(view);
        if (!view.toolTip().empty())
            return;
    }
    // A view under the resting pointer gained or lost its tooltip: look again at the pointer's place.
    // A tooltip put away stays away while its view is still the one under the pointer.
    if (m_toolTipLocation && (!holder || view.isDescendantOf(holder.get()) || holder.get() == &view)) {
        if (m_toolTipDismissed && holder && toolTipHolderAt(*m_toolTipLocation) == holder)
            return;
        m_toolTipView.reset();
        m_toolTipShown = false;
        updateToolTip(*m_toolTipLocation);
    }
}

bool Window::performKeyEquivalent(const Event& event)
{
    return m_contentView && m_contentView->performKeyEquivalent(event);
}

void Window::keyDown(const Event& event)
{
    if (performKeyEquivalent(event) || performKeyViewLoopKey(event))
        return;
    const auto chordFlags
        = ModifierFlags::shift | ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;
    if (event.keyCode() == keyCode::escape && (event.modifierFlags() & chordFlags).isEmpty() && sendCancelOperation())
        return;
    forward(event, &Responder::keyDown, "keyDown:");
}

bool Window::sendCancelOperation()
{
    static const std::string selector = "cancelOperation:";
    auto responder = firstResponder();
    if (!responder)
        responder = shared_from_this();
    for (; responder; responder = responder->nextResponder())
        if (responder->respondsToAction(selector))
            return responder->performAction(selector, nullptr);
    return false;
}

unsigned Window::resizeEdgesAt(Point location) const
{
    if (!isResizable() || hasSystemFrame() || isSheet())
        return 0;
    using Edge = qt::WindowSurface::ResizeEdge;
    const Size size = m_frame.size;
    unsigned edges = 0;
    if (location.x < resizeMargin)
        edges |= Edge::left;
    else if (location.x >= size.width - resizeMargin)
        edges |= Edge::right;
    // Base coordinates run up from the window's bottom.
    if (location.y < resizeMargin)
        edges |= Edge::bottom;
    else if (location.y >= size.height - resizeMargin)
        edges |= Edge::top;
    return edges;
}

void Window::performWindowResize(unsigned edges, const Event& press)
{
    auto* shown = surface();
    if (!shown)
        return;
    // Where a window manager runs, it resizes the window as it resizes its own frames.
    if (shown->startSystemResize(edges))
        return;
    // Without one, the window follows the pointer itself: from where the press was, as the window lay
    // then, to where the window system says the pointer is at each move (the moves' own places are
    // relative to a window that moves as its left or top edge does).
    const Point start = convertPointToScreen(press.locationInWindow());
    auto pointer = [] {
        const auto point = qt::pointerOnScreen();
        return point ? std::optional(Screen::rectFromGlobalTopLeft({ point->first, point->second, 0, 0 }).origin)
                     : std::nullopt;
    };
    using Edge = qt::WindowSurface::ResizeEdge;
    const Rect initial = m_frame;
    const Size smallest { std::max(m_minSize.width, 2 * resizeMargin + 1),
        std::max(m_minSize.height, 2 * resizeMargin + 1) };
    // The window lives until the release, whatever the moves make of it.
    const auto self = selfWindow();
    auto application = Application::shared();
    for (;;) {
        auto next
            = application->nextEvent(EventType::leftMouseDragged | EventType::leftMouseUp, DispatchTime::now() + 60);
        const auto now = next ? pointer() : std::nullopt;
        if (!now)
            break;
        const double dx = now->x - start.x, dy = now->y - start.y;
        Rect frame = initial;
        if (edges & Edge::right)
            frame.size.width = std::clamp(initial.width() + dx, smallest.width, m_maxSize.width);
        if (edges & Edge::left) {
            frame.size.width = std::clamp(initial.width() - dx, smallest.width, m_maxSize.width);
            frame.origin.x = initial.maxX() - frame.width();
        }
        if (edges & Edge::top)
            frame.size.height = std::clamp(initial.height() + dy, smallest.height, m_maxSize.height);
        if (edges & Edge::bottom) {
            frame.size.height = std::clamp(initial.height() - dy, smallest.height, m_maxSize.height);
            frame.origin.y = initial.maxY() - frame.height();
        }
        if (frame != m_frame)
            setFrame(frame, true);
        if (next->type() == EventType::leftMouseUp)
            break;
    }
}

void Window::performWindowDrag(const Event&)
{
    if (!m_movable)
        return;
    if (auto* shown = surface())
        shown->startSystemMove();
}

// MARK: Cursor rectangles

void Window::invalidateCursorRectsForView(View&)
{
    m_cursorRectsValid = false;
}

void Window::resetCursorRects()
{
    m_cursorRectsValid = true;
    if (!m_contentView)
        return;
    std::vector<std::shared_ptr<View>> views;
    collectVisibleViews(*m_contentView, views);
    for (auto& view : views) {
        view->discardCursorRects();
        view->resetCursorRects();
    }
}

} // namespace platform
