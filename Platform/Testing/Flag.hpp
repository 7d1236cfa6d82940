#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::test {

// A flag one thread sets and another waits for, a bounded time.
class Flag {
public:
    void set()
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
        m_condition.notify_all();
    }
    // Whether it was set within `patience`.
    bool wait(std::chrono::milliseconds patience = std::chrono::seconds(20))
    {
        std::unique_lock lock(m_mutex);
        return m_condition.wait_for(lock, patience, [this] { return m_set; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_set = false;
};

} // namespace platform::test
