#include "Platform/Dispatch/RunLoop.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

struct RunLoop::State {
    mutable std::mutex mutex;
    std::condition_variable condition;
    std::deque<std::function<void()>> blocks;
    std::vector<std::shared_ptr<RunLoopTimer>> timers;
    std::atomic<RunLoopDriver*> driver { nullptr };
    bool stopRequested = false;
};

RunLoop& RunLoop::main()
{
    static NeverDestroyed<RunLoop> loop;
    return *loop;
}

RunLoop::RunLoop()
    : m_state(std::make_unique<State>())
{
}

void RunLoop::perform(std::function<void()> block)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->blocks.push_back(std::move(block));
    }
    m_state->condition.notify_all();
    if (auto driver = m_state->driver.load())
        driver->wake();
}

bool RunLoop::drain()
{
    bool ran = false;
    // The blocks queued by now, taken one at a time: a block that runs a nested loop (a drag, a menu,
    // a modal session) leaves the ones queued after it to that loop's drains, in their order, rather
    // than holding them until it returns. A drain runs at most as many blocks as were queued when it
    // began, so a block that queues itself again cannot hold it.
    std::size_t queued = 0;
    {
        std::lock_guard lock(m_state->mutex);
        queued = m_state->blocks.size();
    }
    for (; queued > 0; --queued) {
        std::function<void()> block;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->blocks.empty())
                break;
            block = std::move(m_state->blocks.front());
            m_state->blocks.pop_front();
        }
        // Their wakes were spent on this drain: a nested loop of the toolkit's own (a drag's, a
        // menu's) drains only when woken, so it is woken for them before the block may start one.
        if (queued > 1)
            if (auto driver = m_state->driver.load())
                driver->wake();
        block();
        ran = true;
    }

    // Timers due now; each is re-armed before its block runs so the block may invalidate it.
    std::vector<std::shared_ptr<RunLoopTimer>> due;
    auto now = DispatchTime::now();
    {
        std::lock_guard lock(m_state->mutex);
        for (auto& timer : m_state->timers)
            if (timer->m_valid && timer->m_fireDate <= now)
                due.push_back(timer);
    }
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a->m_fireDate < b->m_fireDate; });
    for (auto& timer : due) {
        if (!timer->m_valid)
            continue;
        if (timer->m_repeats) {
            auto interval = dispatchInterval(timer->m_interval);
            auto next = timer->m_fireDate.uptime + interval;
            if (next <= now.uptime)
                next += interval * ((now.uptime - next) / interval + 1);
            timer->m_fireDate = { next };
        }
        auto block = timer->m_block;
        if (!timer->m_repeats)
            timer->invalidate();
        if (block)
            block(*timer);
        ran = true;
    }
    return ran;
}

void RunLoop::run()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopRequested = false;
    }
    auto stopRequested = [this] {
        std::lock_guard lock(m_state->mutex);
        return m_state->stopRequested;
    };
    if (auto driver = m_state->driver.load()) {
        driver->runFor(1e9, stopRequested);
        return;
    }
    while (!stopRequested()) {
        drain();
        std::unique_lock lock(m_state->mutex);
        if (m_state->stopRequested || !m_state->blocks.empty())
            continue;
        auto next = DispatchTime::now() + 0.05;
        for (auto& timer : m_state->timers)
            next = std::min(next, timer->m_fireDate);
        m_state->condition.wait_until(lock, next.uptime);
    }
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopRequested = true;
    }
    m_state->condition.notify_all();
    if (auto driver = m_state->driver.load())
        driver->wake();
}

void RunLoop::turn(DispatchTime now, DispatchTime until, const std::function<bool()>& stopRequested)
{
    if (auto driver = m_state->driver.load()) {
        driver->runFor(std::chrono::duration<double>(until.uptime - now.uptime).count(), stopRequested);
        return;
    }
    if (drain())
        return;
    std::unique_lock lock(m_state->mutex);
    for (auto& timer : m_state->timers)
        until = std::min(until, timer->m_fireDate);
    m_state->condition.wait_until(lock, until.uptime, [this] { return !m_state->blocks.empty(); });
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    auto deadline = DispatchTime::now() + timeoutSeconds;
    while (!condition()) {
        auto now = DispatchTime::now();
        if (now >= deadline)
            return condition();
        // Short slices: the condition may turn true on another thread without posting here.
        turn(now, std::min(deadline, now + 0.005), condition);
    }
    return true;
}

void RunLoop::runFor(double seconds)
{
    // Nothing to watch for, so no short slices: the loop sleeps until work, a timer, input or the
    // deadline (slices would wake an idle process 200 times a second).
    // One turn at least: a thread held back past the deadline before its first look still handles
    // what came in.
    const auto deadline = DispatchTime::now() + seconds;
    auto now = DispatchTime::now();
    do {
        turn(now, std::max(deadline, now), nullptr);
        now = DispatchTime::now();
    } while (now < deadline);
}

std::optional<DispatchTime> RunLoop::nextTimerDeadline() const
{
    std::lock_guard lock(m_state->mutex);
    std::optional<DispatchTime> next;
    for (auto& timer : m_state->timers)
        if (timer->m_valid && (!next || timer->m_fireDate < *next))
            next = timer->m_fireDate;
    return next;
}

void RunLoop::setDriver(RunLoopDriver* driver)
{
    m_state->driver.store(driver);
    if (driver)
        driver->wake();
}

RunLoopDriver* RunLoop::driver() const
{
    return m_state->driver.load();
}

void RunLoop::addTimer(const std::shared_ptr<RunLoopTimer>& timer)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->timers.push_back(timer);
    }
    m_state->condition.notify_all();
    if (auto driver = m_state->driver.load())
        driver->wake();
}

void RunLoop::removeTimer(const RunLoopTimer* timer)
{
    std::lock_guard lock(m_state->mutex);
    std::erase_if(m_state->timers, [timer](auto& entry) { return entry.get() == timer; });
}

std::shared_ptr<RunLoopTimer> RunLoopTimer::scheduledTimer(
    double intervalSeconds, bool repeats, std::function<void(RunLoopTimer&)> block)
{
    auto timer = std::make_shared<RunLoopTimer>(intervalSeconds, repeats, std::move(block));
    RunLoop::main().addTimer(timer);
    return timer;
}

RunLoopTimer::RunLoopTimer(double intervalSeconds, bool repeats, std::function<void(RunLoopTimer&)> block)
    // As on the platform, a repeating interval below 0.1 ms is raised to it.
    : m_interval(repeats ? std::max(intervalSeconds, 0.0001) : std::max(intervalSeconds, 0.0))
    , m_repeats(repeats)
    , m_block(std::move(block))
    , m_fireDate(DispatchTime::now() + m_interval)
{
}

void RunLoopTimer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    RunLoop::main().removeTimer(this);
    // The block may hold the timer's owner, and invalidate may be called from inside the block:
    // release it later, on the main loop, never while it runs.
    if (m_block)
        RunLoop::main().perform([block = std::move(m_block)] {});
    m_block = nullptr;
}

void RunLoopTimer::setFireDate(DispatchTime date)
{
    m_fireDate = date;
    if (auto driver = RunLoop::main().driver())
        driver->wake();
}

void RunLoopTimer::fire()
{
    if (!m_valid)
        return;
    auto keepAlive = shared_from_this();
    auto block = m_block;
    if (!m_repeats)
        invalidate();
    if (block)
        block(*this);
}

} // namespace platform
