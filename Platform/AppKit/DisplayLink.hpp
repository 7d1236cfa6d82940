#pragma once

#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Log/InstalledBackend.hpp"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Display-refresh callbacks. The desktop gives applications no vertical-sync callback, so both
// links tick from a precise timer at the screen's nominal refresh rate (60 Hz under the offscreen
// platform), with timestamps from the monotonic host clock and no vsync phase.
namespace platform {

class Screen;
class View;
class Window;

using CGDirectDisplayID = std::uint32_t;
// The primary screen.
CGDirectDisplayID CGMainDisplayID();

using CVReturn = std::int32_t;
inline constexpr CVReturn kCVReturnSuccess = 0;
inline constexpr CVReturn kCVReturnError = -6660;
inline constexpr CVReturn kCVReturnInvalidDisplay = -6661;

// A span of time as a count of ticks at a time scale.
struct CVTime {
    std::int64_t timeValue = 0;
    std::int32_t timeScale = 0;
};

// A display link that calls its output callback on a thread of its own at every refresh of its
// display, like Core Video's. Calls return a status instead of failing. Thread-safe; releasing it
// stops the thread in every state (a callback already running finishes first).
class CVDisplayLink {
public:
    using OutputCallback = std::function<CVReturn()>;

    // Makes the links that createWithActiveCGDisplays() answers, on any thread; tests install links of
    // their own that fail as a display's can.
    class Maker : public InstalledBackend<Maker> {
    public:
        virtual ~Maker() = default;
        // Nothing: no display found.
        virtual std::shared_ptr<CVDisplayLink> make() = 0;

        // Links of this class.
        static std::shared_ptr<Maker> makeDefault();
    };

    // A link bound to the primary screen; nothing when no display can be found.
    static std::shared_ptr<CVDisplayLink> createWithActiveCGDisplays();
    virtual ~CVDisplayLink();
    CVDisplayLink(const CVDisplayLink&) = delete;
    CVDisplayLink& operator=(const CVDisplayLink&) = delete;

    virtual CVReturn setOutputCallback(OutputCallback callback);
    virtual CVReturn setCurrentCGDisplay(CGDirectDisplayID display);
    // Starting a running link and stopping a stopped one succeed and change nothing.
    virtual CVReturn start();
    virtual CVReturn stop();
    bool isRunning() const;
    // One refresh of the current display.
    CVTime nominalOutputVideoRefreshPeriod() const;

protected:
    // Bound to the primary screen.
    CVDisplayLink();

private:
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    OutputCallback m_callback;
    double m_refreshRate = 60;
    bool m_running = false;
    std::thread m_thread;
};

// A display link of a view, window or screen that calls its action on the main thread at every
// refresh while it is on the main run loop and not paused, like the platform's per-view links.
// While on the run loop, the run loop holds the link (and so its action); invalidate() takes it off
// for good and drops the action. Main thread only.
class CADisplayLink : public std::enable_shared_from_this<CADisplayLink> {
public:
    using Action = std::function<void(CADisplayLink&)>;

    // The view's window's screen, else the main screen, decides the rate at each refresh.
    static std::shared_ptr<CADisplayLink> make(const std::shared_ptr<View>& view, Action action);
    static std::shared_ptr<CADisplayLink> make(const std::shared_ptr<Window>& window, Action action);
    static std::shared_ptr<CADisplayLink> make(const std::shared_ptr<Screen>& screen, Action action);
    ~CADisplayLink();

    // Seconds between refreshes.
    double duration() const;
    // Host-clock seconds of the last refresh (of the link's making before the first).
    double timestamp() const { return m_timestamp; }
    // When the next refresh is due.
    double targetTimestamp() const { return m_targetTimestamp; }

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    // Every loop of the main thread drains the same run loop, so the link ticks in all of them.
    void addToRunLoop(RunLoop& runLoop);
    void removeFromRunLoop(RunLoop& runLoop);
    void invalidate();
    bool isValid() const { return m_valid; }

private:
    explicit CADisplayLink(Action action);
    void schedule();
    void unschedule();
    void fire();
    double refreshRate() const;

    Action m_action;
    std::weak_ptr<View> m_view;
    std::weak_ptr<Window> m_window;
    std::shared_ptr<Screen> m_screen;
    std::shared_ptr<RunLoopTimer> m_timer;
    double m_timestamp = 0;
    double m_targetTimestamp = 0;
    bool m_paused = false;
    bool m_onRunLoop = false;
    bool m_valid = true;
};

} // namespace platform
