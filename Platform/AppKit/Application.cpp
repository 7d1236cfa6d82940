/*
 * The process-wide application object keeps weak references to every registered window and strong
 * ones to shown windows, and gives out the key and main roles among them. Window surfaces post
 * events into a queue, which the main run loop drains through sendEvent. sendEvent runs the local
 * monitors, then the modal filter, then hands the event to its window. nextEvent lets a tracking
 * loop pull matching events from the same queue, and while it does, m_pullDepth holds off the
 * automatic drain. Modal loops are sessions stacked in m_modal, used in the order begin, run, end;
 * runModalForWindow does all three.
 */
#include "Platform/AppKit/Application.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {

namespace {

    // Modal loops and tracking loops wait in slices, so a far deadline never overflows the clock.
    constexpr double longestWaitSlice = 3600;

    // Set inside shared's one-time initializer, after the Qt application exists, so isMade answers
    // true only once that has happened.
    std::atomic<bool> applicationMade = false;

} // namespace

std::shared_ptr<Application> Application::shared()
{
    // A function-local static is initialized once, on the first call. The heap-allocated
    // shared_ptr is never deleted, so static destruction at exit never destroys the application.
    static auto* application = [] {
        // The Qt application object comes first, before the Application constructor runs.
        qt::ensureApplication();
        applicationMade = true;
        return new std::shared_ptr<Application>(std::make_shared<Application>());
    }();
    return *application;
}

bool Application::isMade()
{
    return applicationMade;
}

Application::Application()
    // A change of the application's or the system's look reaches every window that follows it.
    : m_appearanceObserver(NotificationCenter::defaultCenter()->addObserver(
        Appearance::effectiveApplicationAppearanceDidChangeNotification, nullptr, DispatchQueue::main(),
        [this](const Notification&) {
            // windows() returns strong copies of the live windows only, so windows destroyed since
            // registering are skipped.
            for (auto& window : windows())
                window->effectiveAppearanceMayHaveChanged();
        }))
{
}

// MARK: Windows

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> result;
    // Walks in registration order and locks each weak entry, leaving out expired ones.
    for (auto& weak : m_allWindows)
        if (auto window = weak.lock())
            result.push_back(window);
    return result;
}

std::shared_ptr<Window> Application::window(int windowNumber) const
{
    // The first live window with that number wins; nullptr when none matches.
    for (auto& weak : m_allWindows)
        if (auto window = weak.lock(); window && window->windowNumber() == windowNumber)
            return window;
    return nullptr;
}

std::shared_ptr<Window> Application::modalWindow() const
{
    // The back of m_modal is the innermost session. An entry whose window has expired is passed
    // over, so the next outer window answers.
    for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it)
        if (auto window = it->window.lock())
            return window;
    return nullptr;
}

void Application::registerWindow(const std::shared_ptr<Window>& window)
{
    // Expired entries are pruned on each registration, so the list does not keep growing with dead
    // windows.
    std::erase_if(m_allWindows, [](auto& weak) { return weak.expired(); });
    m_allWindows.push_back(window);
}

void Application::windowDidOrderFront(const std::shared_ptr<Window>& window)
{
    // A window ordered front without ever registering is added to the list here.
    bool known = std::any_of(m_allWindows.begin(), m_allWindows.end(), [&](auto& w) { return w.lock() == window; });
    if (!known)
        m_allWindows.push_back(window);
    // Erase-then-append moves the window to the end, and the end is the frontmost. For example,
    // ordering A front when the list is [A, B, C] gives [B, C, A].
    std::erase(m_visibleWindows, window);
    // Shown windows stay alive until ordered out, as the window list keeps them.
    m_visibleWindows.push_back(window);
}

void Application::windowDidOrderOut(const std::shared_ptr<Window>& window)
{
    // Holds the window alive for this call even if its entry in m_visibleWindows was its last
    // strong reference.
    auto keepAlive = window;
    std::erase(m_visibleWindows, window);
    // Picks the frontmost remaining visible window that can take the role, searching from the back
    // of m_visibleWindows.
    auto pickReplacement = [&](bool main) -> std::shared_ptr<Window> {
        for (auto it = m_visibleWindows.rbegin(); it != m_visibleWindows.rend(); ++it)
            if (main ? (*it)->canBecomeMainWindow() : (*it)->canBecomeKeyWindow())
                return *it;
        return nullptr;
    };
    // The key role is handled first because setKeyWindow also makes a main-capable replacement
    // main. Example: W was key and main and B can take both roles; setKeyWindow(B) makes B main as
    // well, so the check below finds mainWindow() no longer equal to W.
    if (keyWindow() == window) {
        auto replacement = pickReplacement(false);
        setKeyWindow(replacement);
        // Where no window manager gives the keyboard on, it would stay with the window that went, and
        // so with no window at all: the window that takes the key role takes the keyboard too.
        if (replacement && replacement->isVisible() && !Window::windowManagerRuns())
            replacement->makeKeyWindow();
    }
    if (mainWindow() == window)
        setMainWindow(pickReplacement(true));
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window)
{
    // Setting the current key window again does nothing. Otherwise the old window loses its status
    // before the new one gains it.
    auto old = keyWindow();
    if (old == window)
        return;
    m_keyWindow = window;
    if (old)
        old->setKeyStatus(false);
    if (window) {
        window->setKeyStatus(true);
        // Taking the key role also takes the main role when the window allows it.
        if (window->canBecomeMainWindow())
            setMainWindow(window);
    }
}

void Application::setMainWindow(const std::shared_ptr<Window>& window)
{
    // Same pattern as setKeyWindow: no-op when unchanged, and the old window is cleared before the
    // new one is marked.
    auto old = mainWindow();
    if (old == window)
        return;
    m_mainWindow = window;
    if (old)
        old->setMainStatus(false);
    if (window)
        window->setMainStatus(true);
}

// MARK: Events

void Application::postEvent(const std::shared_ptr<Event>& event, bool atStart)
{
    // A null event is ignored and schedules nothing.
    if (!event)
        return;
    // atStart puts the event ahead of everything already queued.
    if (atStart)
        m_queue.push_front(event);
    else
        m_queue.push_back(event);
    scheduleDispatch();
}

void Application::scheduleDispatch()
{
    // Many posts before the run loop gets around to it still give a single dispatch block.
    if (m_dispatchScheduled)
        return;
    m_dispatchScheduled = true;
    // The block calls shared() rather than capturing this.
    RunLoop::main().perform([] { shared()->dispatchQueuedEvents(); });
}

void Application::dispatchQueuedEvents()
{
    // Cleared before draining so that a post made during sendEvent can schedule another pass.
    m_dispatchScheduled = false;
    // While a tracking loop pulls events itself, the queue is left to it.
    while (m_pullDepth == 0 && !m_queue.empty()) {
        auto event = m_queue.front();
        m_queue.pop_front();
        sendEvent(event);
    }
}

void Application::noteInputState(const Event& event)
{
    // Only mouse and key events carry modifier flags worth recording.
    if (event.isMouseEvent() || event.isKeyEvent())
        Event::setCurrentModifierFlags(event.modifierFlags());
    // Button bits: 1 is left, 2 is right, 4 is other. Example: left down then right down gives 3;
    // a later left up gives 2.
    auto buttons = Event::pressedMouseButtons();
    switch (event.type()) {
    case EventType::leftMouseDown:
        buttons |= 1;
        break;
    case EventType::rightMouseDown:
        buttons |= 2;
        break;
    case EventType::otherMouseDown:
        buttons |= 4;
        break;
    case EventType::leftMouseUp:
        buttons &= ~std::uint64_t(1);
        break;
    case EventType::rightMouseUp:
        buttons &= ~std::uint64_t(2);
        break;
    case EventType::otherMouseUp:
        buttons &= ~std::uint64_t(4);
        break;
    default:
        break;
    }
    Event::setPressedMouseButtons(buttons);
    // The mouse location is stored in screen coordinates, and only for events that have a window.
    if (event.isMouseEvent())
        if (auto window = event.window())
            Event::setMouseLocation(window->convertPointToScreen(event.locationInWindow()));
}

bool Application::eventAllowedDuringModal(const Event& event) const
{
    auto modal = modalWindow();
    // With no modal window, or for events other than mouse, key or scroll, everything passes.
    if (!modal || !(event.isMouseEvent() || event.isKeyEvent() || event.type() == EventType::scrollWheel))
        return true;
    auto window = event.window();
    // During a modal loop, input with no window is dropped.
    if (!window)
        return false;
    // The release of a press that began before the modal window came (a button that opens it on
    // mouse-down) ends that press, so that the view lets go of its pressed look.
    const auto type = event.type();
    if ((type == EventType::leftMouseUp || type == EventType::rightMouseUp || type == EventType::otherMouseUp)
        && window->holdsPress())
        return true;
    // Climbs the sheet parent when there is one, otherwise the parent window, so sheets and child
    // windows of the modal window get input.
    for (auto current = window; current;
         current = current->sheetParent() ? current->sheetParent() : current->parentWindow())
        if (current == modal)
            return true;
    // A window outside the modal chain still gets input if it is a Panel that works when modal.
    auto panel = std::dynamic_pointer_cast<Panel>(window);
    return panel && panel->worksWhenModal();
}

void Application::sendEvent(const std::shared_ptr<Event>& incoming)
{
    // A local copy, because monitors may replace the event.
    auto event = incoming;
    // Current while it is handled and no longer, so that what a block or a timer does later is not
    // taken for its answer; a send inside it (a tracking loop's) gives it back as it returns.
    struct Current {
        std::shared_ptr<Event>& slot;
        std::shared_ptr<Event> outer;
        ~Current() { slot = std::move(outer); }
    } current { m_currentEvent, std::exchange(m_currentEvent, event) };
    noteInputState(*event);
    // Iterates over a copy so a handler may add or remove monitors. Monitors run in the order they
    // were added, each seeing the previous one's result.
    for (auto& monitor : std::vector(m_monitors)) {
        if (!monitor->mask.contains(event->type()) || !monitor->handler)
            continue;
        event = monitor->handler(event);
        if (!event)
            return; // consumed
    }
    // The modal filter comes after the monitors, so monitors also see events a modal loop blocks.
    if (!eventAllowedDuringModal(*event))
        return;
    auto window = event->window();
    // A key event whose window is missing or hidden goes to the key window instead.
    if (event->isKeyEvent() && (!window || !window->isVisible()))
        window = keyWindow();
    if (window)
        window->sendEvent(event);
}

std::shared_ptr<Event> Application::nextEvent(EventMask mask, std::optional<DispatchTime> until, bool dequeue)
{
    // Matches the first queued event whose type is in the mask; events that do not match keep
    // their place.
    auto find = [&] {
        return std::find_if(m_queue.begin(), m_queue.end(), [&](auto& event) { return mask.contains(event->type()); });
    };
    // While this is above zero, dispatchQueuedEvents leaves the queue alone, so the events stay
    // for this loop.
    ++m_pullDepth;
    std::shared_ptr<Event> result;
    for (;;) {
        if (auto found = find(); found != m_queue.end()) {
            result = *found;
            if (dequeue)
                m_queue.erase(found);
            break;
        }
        auto now = DispatchTime::now();
        // With no deadline the queue is checked once and nothing waits; a passed deadline ends the
        // wait.
        if (!until || now >= *until)
            break;
        // Seconds left until the deadline. Each wait is capped at the slice: with two hours left,
        // the loop waits 3600 s, checks again, then waits the rest.
        double remaining = std::chrono::duration<double>(until->uptime - now.uptime).count();
        RunLoop::main().runUntil([&] { return find() != m_queue.end(); }, std::min(remaining, longestWaitSlice));
    }
    --m_pullDepth;
    // A dequeued event becomes current and updates the input state, just as it would through
    // sendEvent.
    if (result && dequeue) {
        m_currentEvent = result;
        noteInputState(*result);
    }
    // When the outermost pull ends, the non-matching events it left behind are dispatched
    // normally.
    if (m_pullDepth == 0 && !m_queue.empty())
        scheduleDispatch();
    return result;
}

void Application::discardEvents(EventMask mask, const Event* before)
{
    std::erase_if(m_queue, [&](auto& event) {
        // With no before event, every matching event is dropped; otherwise only those with a
        // strictly earlier timestamp.
        return mask.contains(event->type()) && (!before || event->timestamp() < before->timestamp());
    });
}

std::shared_ptr<void> Application::addLocalMonitorForEvents(EventMask mask, EventMonitor handler)
{
    // The token handed back is the Monitor itself, which removeMonitor matches by pointer.
    auto monitor = std::make_shared<Monitor>(Monitor { mask, std::move(handler) });
    m_monitors.push_back(monitor);
    return monitor;
}

void Application::removeMonitor(const std::shared_ptr<void>& monitor)
{
    // Removal is by identity; a token that is not found changes nothing.
    std::erase_if(m_monitors, [&](auto& entry) { return entry.get() == monitor.get(); });
}

// MARK: Modal loops

ModalResponse Application::runModalForWindow(const std::shared_ptr<Window>& window)
{
    // A null window answers abort at once, with no session begun.
    if (!window)
        return ModalResponse::abort;
    auto session = beginModalSession(window);
    // Runs the loop in slices until a response is set or the window is hidden.
    while (!session->m_response) {
        // A modal window that goes away ends its loop instead of leaving it running.
        if (!window->isVisible()) {
            session->m_response = ModalResponse::abort;
            break;
        }
        RunLoop::main().runUntil(
            [&] { return session->m_response.has_value() || !window->isVisible(); }, longestWaitSlice);
    }
    // Both ways out of the loop leave a response set.
    auto response = *session->m_response;
    endModalSession(session);
    return response;
}

void Application::stopModal()
{
    stopModalWithCode(ModalResponse::stop);
}

void Application::stopModalWithCode(ModalResponse code)
{
    // Answers the innermost session that has neither a response nor an ending. When no session
    // qualifies, nothing happens.
    for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it)
        if (!it->session->m_response && !it->session->m_ended) {
            it->session->m_response = code;
            return;
        }
}

void Application::abortModal()
{
    stopModalWithCode(ModalResponse::abort);
}

std::shared_ptr<ModalSession> Application::beginModalSession(const std::shared_ptr<Window>& window)
{
    auto session = std::make_shared<ModalSession>();
    session->m_window = window;
    // The entry is pushed even for a null window; modalWindow passes over such entries.
    m_modal.push_back({ window, session });
    if (window) {
        // It belongs to the window the person works in, as a dialog of the desktop does.
        window->setModalPanel(true, keyWindow());
        window->makeKeyAndOrderFront();
        window->showWhereKeysGoWhenOpenedByAKey();
    }
    return session;
}

ModalResponse Application::runModalSession(const std::shared_ptr<ModalSession>& session)
{
    // A null or ended session answers abort.
    if (!session || session->m_ended)
        return ModalResponse::abort;
    // Serves the run loop for at most a millisecond, ending early once a response arrives.
    if (!session->m_response)
        RunLoop::main().runUntil([&] { return session->m_response.has_value(); }, 0.001);
    return session->m_response.value_or(ModalResponse::continue_);
}

void Application::endModalSession(const std::shared_ptr<ModalSession>& session)
{
    if (!session || session->m_ended)
        return;
    // Marking the session ended makes repeat calls no-ops and makes stopModalWithCode pass over
    // it.
    session->m_ended = true;
    std::erase_if(m_modal, [&](auto& entry) { return entry.session == session; });
    // When the window has already gone, there is no modal-panel state to undo.
    if (auto window = session->window())
        window->setModalPanel(false);
}

// MARK: Appearance and running

std::shared_ptr<Appearance> Application::appearance() const
{
    // Each appearance accessor forwards to the Appearance class's application-wide state.
    return Appearance::applicationAppearance();
}

void Application::setAppearance(std::shared_ptr<Appearance> appearance)
{
    Appearance::setApplicationAppearance(std::move(appearance));
}

std::shared_ptr<Appearance> Application::effectiveAppearance() const
{
    return Appearance::effectiveApplicationAppearance();
}

void Application::run()
{
    // Without its display the loop would wait for events that never come.
    if (!qt::displayWasLost())
        RunLoop::main().run();
}

void Application::stop()
{
    RunLoop::main().stop();
}

} // namespace platform
