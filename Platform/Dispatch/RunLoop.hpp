#pragma once

#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class RunLoopTimer;

// Drives the main run loop from another event loop (the Qt event loop once an application object
// exists). `wake` is called from any thread when work arrives or the next timer deadline changes;
// the driver then calls RunLoop::main().drain() on the main thread. `runFor` spins the driver's own
// loop (tests, modal loops) for up to `seconds`, returning early when `stopRequested` says so.
class RunLoopDriver {
public:
    virtual ~RunLoopDriver() = default;
    virtual void wake() = 0;
    virtual void runFor(double seconds, const std::function<bool()>& stopRequested) = 0;
};

// The main thread's run loop: it serves the main queue and the run-loop timers. Timers fire in nested
// loops too (menus, modal sessions, mouse tracking), since every loop drains the same run loop.
class RunLoop {
public:
    static RunLoop& main();

    // Queues a block for the main thread. Thread-safe.
    void perform(std::function<void()> block);

    // Runs queued blocks and due timers once; returns whether anything ran. Main thread only.
    bool drain();

    // Runs until `stop()` is called (or, with a driver, until the driver's loop ends).
    void run();
    void stop();

    // Spins the loop until `condition` holds or `timeoutSeconds` pass; returns whether it held.
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);
    // Spins the loop for the given time.
    void runFor(double seconds);

    // Deadline of the earliest scheduled timer.
    std::optional<DispatchTime> nextTimerDeadline() const;

    void setDriver(RunLoopDriver* driver);
    RunLoopDriver* driver() const;

    // Called by RunLoopTimer.
    void addTimer(const std::shared_ptr<RunLoopTimer>& timer);
    void removeTimer(const RunLoopTimer* timer);

    struct State;

private:
    friend class NeverDestroyed<RunLoop>;
    RunLoop();
    // One turn up to `until`: the driver's loop, the queued blocks, or a sleep until work or a timer.
    void turn(DispatchTime now, DispatchTime until, const std::function<bool()>& stopRequested);
    std::unique_ptr<State> m_state;
};

// A timer of the main run loop: fires on the main thread at its interval until invalidated.
// A repeating timer keeps its phase: a late tick does not shift the ones after it, and ticks missed
// while the loop was busy are skipped, not fired in a burst.
class RunLoopTimer : public std::enable_shared_from_this<RunLoopTimer> {
public:
    static std::shared_ptr<RunLoopTimer> scheduledTimer(
        double intervalSeconds, bool repeats, std::function<void(RunLoopTimer&)> block);

    RunLoopTimer(double intervalSeconds, bool repeats, std::function<void(RunLoopTimer&)> block);

    void invalidate();
    bool isValid() const { return m_valid; }
    double timeInterval() const { return m_interval; }
    double tolerance() const { return m_tolerance; }
    void setTolerance(double seconds) { m_tolerance = seconds; }
    DispatchTime fireDate() const { return m_fireDate; }
    void setFireDate(DispatchTime date);
    // Fires now, outside the schedule; a one-shot timer is invalidated by it.
    void fire();

private:
    friend class RunLoop;
    double m_interval;
    bool m_repeats;
    double m_tolerance = 0;
    std::function<void(RunLoopTimer&)> m_block;
    DispatchTime m_fireDate;
    bool m_valid = true;
};

} // namespace platform
