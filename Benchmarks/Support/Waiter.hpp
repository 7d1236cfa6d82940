#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Lets the benchmark's thread wait for a reply that arrives on another thread; reusable after each wait.
struct Waiter {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::atomic<int> signalling { 0 };

    // Notified after the unlock: woken under the lock, the waiting thread would block at once again on
    // the mutex, two more futex calls and a context switch on each round trip.
    void signal()
    {
        signalling.fetch_add(1, std::memory_order_acq_rel);
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        condition.notify_one();
        signalling.fetch_sub(1, std::memory_order_acq_rel);
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        condition.wait(lock, [&] { return done; });
        done = false;
    }
    // The last signal may still be notifying after the wait it ended has returned.
    ~Waiter()
    {
        while (signalling.load(std::memory_order_acquire) != 0)
            std::this_thread::yield();
    }
};
