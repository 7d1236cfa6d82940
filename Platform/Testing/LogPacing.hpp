#pragma once

#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Log/LogThrottle.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::test {

// A pacing clock that stands still until a test moves it on.
struct SteppedClock : LogPacingClock {
    std::atomic<std::chrono::steady_clock::rep> ticks { 0 };
    std::chrono::steady_clock::time_point now() const override
    {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks.load()));
    }
    void advance(std::chrono::steady_clock::duration by) { ticks += by.count(); }
};

// A pacing clock that moves a second on at every look: no line is held back.
struct HastyClock : LogPacingClock {
    mutable std::atomic<std::chrono::steady_clock::rep> ticks { 0 };
    std::chrono::steady_clock::time_point now() const override
    {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(
            ticks += std::chrono::steady_clock::duration(std::chrono::seconds(1)).count()));
    }
};

// A pacing timer that runs nothing until a test fires what it was given.
struct HeldPacingTimer : LogPacingTimer {
    void after(LogThrottle::Duration delay, std::function<void()> block) override
    {
        std::lock_guard lock(mutex);
        delays.push_back(delay);
        blocks.push_back(std::move(block));
    }
    // Runs the blocks given so far; gives how many.
    std::size_t fire()
    {
        std::vector<std::function<void()>> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(blocks);
        }
        for (auto& block : taken)
            block();
        return taken.size();
    }
    std::vector<LogThrottle::Duration> takeDelays()
    {
        std::lock_guard lock(mutex);
        return std::exchange(delays, {});
    }

    std::mutex mutex;
    std::vector<LogThrottle::Duration> delays;
    std::vector<std::function<void()>> blocks;
};

} // namespace platform::test
