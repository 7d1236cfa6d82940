#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// Lets the benchmark's thread wait for a reply that arrives on another thread; reusable after each wait.
// One futex word rather than a mutex and condition variable: glibc marks the mutex contended when a
// condition wait takes it back, so each wake-up cost a further futex call on the benchmark's own side
// of the measure; and no spinning before sleeping, which the link's threads would pay for.
struct Waiter {
    // 0: not yet signalled; 1: signalled; 2: the waiting thread sleeps.
    std::atomic<int> state { 0 };
    std::atomic<int> signalling { 0 };

    void signal()
    {
        signalling.fetch_add(1, std::memory_order_acq_rel);
        if (state.exchange(1, std::memory_order_acq_rel) == 2)
            syscall(SYS_futex, reinterpret_cast<int*>(&state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
        signalling.fetch_sub(1, std::memory_order_acq_rel);
    }
    void wait()
    {
        int expected = 0;
        if (state.compare_exchange_strong(expected, 2, std::memory_order_acq_rel)) {
            while (state.load(std::memory_order_acquire) == 2)
                syscall(SYS_futex, reinterpret_cast<int*>(&state), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
        }
        state.store(0, std::memory_order_relaxed);
    }
    // The last signal may still be waking after the wait it ended has returned.
    ~Waiter()
    {
        while (signalling.load(std::memory_order_acquire) != 0)
            std::this_thread::yield();
    }
};
