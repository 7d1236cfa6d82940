#pragma once

#include "Platform/Dispatch/DispatchTime.hpp"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class DispatchQueue;

// Counts outstanding work; notifies once the count returns to zero.
class DispatchGroup {
public:
    void enter();
    void leave();

    // Waits until the count is zero or the deadline passes; true when it reached zero.
    bool wait(DispatchTime deadline = DispatchTime::distantFuture());

    // Runs `block` on `queue` when the count is zero (at once when it already is).
    void notify(std::shared_ptr<DispatchQueue> queue, std::function<void()> block);

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_count = 0;
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, std::function<void()>>> m_notifications;
};

} // namespace platform
