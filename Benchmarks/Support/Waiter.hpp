#pragma once

#include <condition_variable>
#include <mutex>

// Lets the benchmark's thread wait for a reply that arrives on another thread; reusable after each wait.
struct Waiter {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;

    void signal()
    {
        std::lock_guard lock(mutex);
        done = true;
        condition.notify_one();
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        condition.wait(lock, [&] { return done; });
        done = false;
    }
};
