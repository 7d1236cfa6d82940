#pragma once

#include "Platform/Dispatch/LogPacing.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::test {

// Pacing whose clock stands still until a test moves it on, and whose timer runs nothing until the
// test fires what it was given. What it still holds when it goes runs then: a log that outlives the
// test (a process-wide one) would otherwise wait for its timer for good.
struct HeldPacing : LogPacing {
    ~HeldPacing() override { fire(); }

    Clock::time_point now() const override { return Clock::time_point(Duration(ticks.load())); }
    void advance(Duration by) { ticks += by.count(); }

    void after(Duration delay, std::function<void()> block) override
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
    std::vector<Duration> takeDelays()
    {
        std::lock_guard lock(mutex);
        return std::exchange(delays, {});
    }

    std::atomic<Duration::rep> ticks { 0 };
    std::mutex mutex;
    std::vector<Duration> delays;
    std::vector<std::function<void()>> blocks;
};

// Pacing whose clock moves a second on at every look: no line is held back. Every hasty pacing of the
// program shares one clock, far past any real time and never going back, so that a process-wide log
// that wrote under an earlier one is not caught within its interval by a later one's count of looks.
struct HastyPacing : LogPacing {
    Clock::time_point now() const override
    {
        static std::atomic<Duration::rep> ticks { Duration(std::chrono::hours(24 * 365 * 30)).count() };
        return Clock::time_point(Duration(ticks += Duration(std::chrono::seconds(1)).count()));
    }
};

} // namespace platform::test
