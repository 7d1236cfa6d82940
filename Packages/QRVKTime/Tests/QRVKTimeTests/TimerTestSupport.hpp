#pragma once

#include "QRVKTime/Utilities/Timers/TimerModel.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace QRVKTime::test {

using Clock = std::chrono::steady_clock;

// Records every tick of a handler: when it came and whether it ran on the main thread.
struct TickLog {
    std::atomic<int> count { 0 };
    std::atomic<int> onMainThread { 0 };
    mutable std::mutex mutex;
    std::vector<Clock::time_point> times;

    void tick()
    {
        {
            std::lock_guard lock(mutex);
            times.push_back(Clock::now());
        }
        if (platform::isMainThread())
            ++onMainThread;
        ++count;
    }

    std::vector<Clock::time_point> snapshot() const
    {
        std::lock_guard lock(mutex);
        return times;
    }
};

// A handler that ticks `log` and holds it: the log's use count tells whether the handler's captures
// are still held somewhere.
inline TimerEventHandler handlerFor(const std::shared_ptr<TickLog>& log)
{
    return [log] { log->tick(); };
}

inline bool waitUntil(const std::function<bool()>& condition, double seconds = 20.0)
{
    return platform::test::spinMainLoopUntil(condition, seconds);
}

// Lets time pass (serving the main loop) to show that something does not happen in it.
inline void letTimePass(double seconds)
{
    platform::test::spinMainLoop(seconds);
}

inline double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace QRVKTime::test
