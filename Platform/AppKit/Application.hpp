#pragma once

#include "Platform/AppKit/Responder.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Appearance;
class Menu;

// A modal session begun with beginModalSession and run step by step.
class ModalSession {
public:
    std::shared_ptr<Window> window() const { return m_window.lock(); }

private:
    friend class Application;
    std::weak_ptr<Window> m_window;
    std::optional<ModalResponse> m_response;
    bool m_ended = false;
};

// The application: its windows, the key and main window, the event queue that window surfaces fill,
// local event monitors, and modal loops. One object per process; main thread only. Making it makes
// the Qt application object, whose event loop then serves the main run loop.
class Application : public Responder {
public:
    using EventMonitor = std::function<std::shared_ptr<Event>(const std::shared_ptr<Event>&)>;

    static std::shared_ptr<Application> shared();
    // Whether the application object has been made (by a first call of `shared`).
    static bool isMade();

    std::string className() const override { return "Application"; }

    // Windows.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> window(int windowNumber) const;
    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    std::shared_ptr<Window> mainWindow() const { return m_mainWindow.lock(); }
    // The window of the innermost modal loop or session.
    std::shared_ptr<Window> modalWindow() const;

    // Events. Surfaces post here; a posted event is dispatched from the main run loop unless a
    // tracking loop takes it first with nextEvent.
    void postEvent(const std::shared_ptr<Event>& event, bool atStart);
    // Runs the local monitors, then hands the event to its window.
    virtual void sendEvent(const std::shared_ptr<Event>& event);
    // Takes the first queued event matching `mask`, waiting (serving the main run loop) until one
    // comes or `until` passes; nullptr when none came. Events that do not match stay queued.
    std::shared_ptr<Event> nextEvent(EventMask mask, std::optional<DispatchTime> until, bool dequeue = true);
    // Drops queued events matching `mask` (all of them when `before` is null, else those older).
    void discardEvents(EventMask mask, const Event* before = nullptr);
    std::size_t queuedEventCount() const { return m_queue.size(); }
    // The event being handled (by sendEvent, or taken by a tracking loop's nextEvent); nothing
    // between events.
    std::shared_ptr<Event> currentEvent() const { return m_currentEvent; }

    // Local monitors see matching events before their windows; a monitor that returns nullptr
    // consumes the event, one that returns another event replaces it. The token removes it.
    std::shared_ptr<void> addLocalMonitorForEvents(EventMask mask, EventMonitor handler);
    void removeMonitor(const std::shared_ptr<void>& monitor);

    // Modal loops.
    // Shows `window` and runs events for it alone until stopModal or abortModal; answers the code.
    ModalResponse runModalForWindow(const std::shared_ptr<Window>& window);
    // Ends the innermost modal loop or session with `stop` (-1000) or the given code.
    void stopModal();
    void stopModalWithCode(ModalResponse code);
    void abortModal();
    std::shared_ptr<ModalSession> beginModalSession(const std::shared_ptr<Window>& window);
    // Serves pending work and events once; answers continue (-1002) while the session runs, then
    // the code it was stopped with.
    ModalResponse runModalSession(const std::shared_ptr<ModalSession>& session);
    void endModalSession(const std::shared_ptr<ModalSession>& session);

    // The application's appearance: its own when set, else the system's.
    std::shared_ptr<Appearance> appearance() const;
    void setAppearance(std::shared_ptr<Appearance> appearance);
    std::shared_ptr<Appearance> effectiveAppearance() const;

    // The menu bar's menu: its key equivalents reach its items when no view in the key window
    // handled the key.
    const std::shared_ptr<Menu>& mainMenu() const { return m_mainMenu; }
    void setMainMenu(std::shared_ptr<Menu> menu) { m_mainMenu = std::move(menu); }

    bool isActive() const { return m_active; }
    void activate() { m_active = true; }

    // Runs the main loop until stop.
    void run();
    void stop();

    // Called by windows.
    void registerWindow(const std::shared_ptr<Window>& window);
    void windowDidOrderFront(const std::shared_ptr<Window>& window);
    void windowDidOrderOut(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window);
    void setMainWindow(const std::shared_ptr<Window>& window);

    Application();

private:
    struct Monitor {
        EventMask mask;
        EventMonitor handler;
    };
    struct ModalEntry {
        std::weak_ptr<Window> window;
        std::shared_ptr<ModalSession> session;
    };

    void scheduleDispatch();
    void dispatchQueuedEvents();
    bool eventAllowedDuringModal(const Event& event) const;
    void noteInputState(const Event& event);

    std::vector<std::weak_ptr<Window>> m_allWindows;
    std::vector<std::shared_ptr<Window>> m_visibleWindows;
    std::weak_ptr<Window> m_keyWindow;
    std::weak_ptr<Window> m_mainWindow;
    std::deque<std::shared_ptr<Event>> m_queue;
    bool m_dispatchScheduled = false;
    int m_pullDepth = 0;
    std::shared_ptr<Event> m_currentEvent;
    std::vector<std::shared_ptr<Monitor>> m_monitors;
    std::vector<ModalEntry> m_modal;
    std::shared_ptr<Appearance> m_appearance;
    std::shared_ptr<NotificationCenter::Observer> m_appearanceObserver;
    std::shared_ptr<Menu> m_mainMenu;
    bool m_active = true;
};

} // namespace platform
