#include "Platform/AppKit/DisplayLink.hpp"

#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/HostClock.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"

#include <chrono>
#include <cmath>
#include <utility>

namespace platform {

namespace {

    double hostSeconds()
    {
        return static_cast<double>(HostClock::now()) / 1e9;
    }

    double screenRefreshRate(const std::shared_ptr<Screen>& screen)
    {
        return screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60.0;
    }

} // namespace

CGDirectDisplayID CGMainDisplayID()
{
    return 0;
}

// MARK: - CVDisplayLink

CVDisplayLink::CVDisplayLink()
    : m_refreshRate(screenRefreshRate(Screen::screens().front()))
{
}

std::shared_ptr<CVDisplayLink::Maker> CVDisplayLink::Maker::makeDefault()
{
    class OwnLinks : public Maker {
    public:
        std::shared_ptr<CVDisplayLink> make() override { return std::shared_ptr<CVDisplayLink>(new CVDisplayLink()); }
    };
    return std::make_shared<OwnLinks>();
}

std::shared_ptr<CVDisplayLink> CVDisplayLink::createWithActiveCGDisplays()
{
    return Maker::current()->make();
}

CVDisplayLink::~CVDisplayLink()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    // The output callback never owns the link, so this never runs on the link's own thread.
    if (thread.joinable())
        thread.join();
}

CVReturn CVDisplayLink::setOutputCallback(OutputCallback callback)
{
    std::lock_guard lock(m_mutex);
    m_callback = std::move(callback);
    return kCVReturnSuccess;
}

CVReturn CVDisplayLink::setCurrentCGDisplay(CGDirectDisplayID display)
{
    auto screens = Screen::screens();
    if (display >= screens.size())
        return kCVReturnInvalidDisplay;
    std::lock_guard lock(m_mutex);
    m_refreshRate = screenRefreshRate(screens[display]);
    return kCVReturnSuccess;
}

CVReturn CVDisplayLink::start()
{
    std::thread previous;
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return kCVReturnSuccess;
        previous = std::move(m_thread);
    }
    // The thread of an earlier run has been told to end; it must be gone before a new one starts.
    if (previous.joinable())
        previous.join();
    std::lock_guard lock(m_mutex);
    m_running = true;
    // A process short of memory may have no room for the thread: the link stays stopped.
    if (!startThread(m_thread, "a display link", [this] { run(); })) {
        m_running = false;
        return kCVReturnError;
    }
    return kCVReturnSuccess;
}

CVReturn CVDisplayLink::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return kCVReturnSuccess;
        m_running = false;
    }
    m_wake.notify_all();
    // The thread is joined by the next start() or by the destructor: a stop() from inside a callback
    // must not wait for itself.
    return kCVReturnSuccess;
}

bool CVDisplayLink::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

CVTime CVDisplayLink::nominalOutputVideoRefreshPeriod() const
{
    std::lock_guard lock(m_mutex);
    // Milli-refreshes keep rates such as 59.94 exact enough.
    return { 1000, static_cast<std::int32_t>(std::lround(m_refreshRate * 1000)) };
}

void CVDisplayLink::run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_mutex);
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_refreshRate));
    auto next = Clock::now() + period;
    while (m_running) {
        if (m_wake.wait_until(lock, next, [this] { return !m_running; }))
            break;
        auto callback = m_callback;
        lock.unlock();
        if (callback)
            callback();
        lock.lock();
        // Keep the phase; refreshes missed while the machine was busy are skipped, not caught up.
        next += period;
        auto now = Clock::now();
        if (next <= now)
            next = now + period - (now - next) % period;
    }
}

// MARK: - CADisplayLink

CADisplayLink::CADisplayLink(Action action)
    : m_action(std::move(action))
{
}

std::shared_ptr<CADisplayLink> CADisplayLink::make(const std::shared_ptr<View>& view, Action action)
{
    std::shared_ptr<CADisplayLink> link(new CADisplayLink(std::move(action)));
    link->m_view = view;
    link->m_timestamp = hostSeconds();
    link->m_targetTimestamp = link->m_timestamp + link->duration();
    return link;
}

std::shared_ptr<CADisplayLink> CADisplayLink::make(const std::shared_ptr<Window>& window, Action action)
{
    std::shared_ptr<CADisplayLink> link(new CADisplayLink(std::move(action)));
    link->m_window = window;
    link->m_timestamp = hostSeconds();
    link->m_targetTimestamp = link->m_timestamp + link->duration();
    return link;
}

std::shared_ptr<CADisplayLink> CADisplayLink::make(const std::shared_ptr<Screen>& screen, Action action)
{
    std::shared_ptr<CADisplayLink> link(new CADisplayLink(std::move(action)));
    link->m_screen = screen;
    link->m_timestamp = hostSeconds();
    link->m_targetTimestamp = link->m_timestamp + link->duration();
    return link;
}

CADisplayLink::~CADisplayLink()
{
    unschedule();
}

double CADisplayLink::refreshRate() const
{
    if (m_screen)
        return screenRefreshRate(m_screen);
    auto window = m_window.lock();
    if (!window)
        if (auto view = m_view.lock())
            window = view->window();
    if (window)
        if (auto screen = window->screen())
            return screenRefreshRate(screen);
    return screenRefreshRate(Screen::main());
}

double CADisplayLink::duration() const
{
    return 1.0 / refreshRate();
}

void CADisplayLink::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    schedule();
}

void CADisplayLink::addToRunLoop(RunLoop&)
{
    if (!m_valid || m_onRunLoop)
        return;
    m_onRunLoop = true;
    schedule();
}

void CADisplayLink::removeFromRunLoop(RunLoop&)
{
    if (!m_onRunLoop)
        return;
    m_onRunLoop = false;
    schedule();
}

void CADisplayLink::invalidate()
{
    m_valid = false;
    m_onRunLoop = false;
    unschedule();
    // Released last: the action's captures may own this link's owner.
    auto released = std::exchange(m_action, nullptr);
}

// Ticks exactly while valid, on the run loop and not paused.
void CADisplayLink::schedule()
{
    bool wanted = m_valid && m_onRunLoop && !m_paused;
    if (!wanted) {
        unschedule();
        return;
    }
    if (m_timer)
        return;
    // The run loop's timer holds the link, as the run loop holds a link added to it.
    m_timer = std::make_shared<RunLoopTimer>(
        duration(), /*repeats*/ true, [self = shared_from_this()](RunLoopTimer&) { self->fire(); });
    RunLoop::main().addTimer(m_timer);
}

void CADisplayLink::unschedule()
{
    if (auto timer = std::exchange(m_timer, nullptr))
        timer->invalidate();
}

void CADisplayLink::fire()
{
    m_timestamp = hostSeconds();
    m_targetTimestamp = m_timestamp + duration();
    if (m_action) {
        // A copy: the action may invalidate the link while it runs.
        auto action = m_action;
        action(*this);
    }
}

} // namespace platform
