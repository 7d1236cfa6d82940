/*
 * Keeps a mutex-guarded count of outstanding work: leave lowers it and, at zero, wakes waiters and
 * submits stored notifications; notify stores a block while the count is above zero.
 */
#include "Platform/Dispatch/DispatchGroup.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"

namespace platform {

void DispatchGroup::enter()
{
    std::lock_guard lock(m_mutex);
    ++m_count;
}

void DispatchGroup::leave()
{
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, std::function<void()>>> notifications;
    {
        std::lock_guard lock(m_mutex);
        if (m_count == 0)
            return; // unbalanced leave: ignored rather than letting the count go negative
        if (--m_count > 0)
            return;
        // Swapped out under the lock but submitted after it is let go, so no queue's async runs
        // holding the group's mutex.
        notifications.swap(m_notifications);
        m_condition.notify_all();
    }
    for (auto& [queue, block] : notifications)
        queue->async(std::move(block));
}

bool DispatchGroup::wait(DispatchTime deadline)
{
    std::unique_lock lock(m_mutex);
    if (deadline == DispatchTime::distantFuture()) {
        m_condition.wait(lock, [this] { return m_count == 0; });
        return true;
    }
    return m_condition.wait_until(lock, deadline.uptime, [this] { return m_count == 0; });
}

void DispatchGroup::notify(std::shared_ptr<DispatchQueue> queue, std::function<void()> block)
{
    {
        std::lock_guard lock(m_mutex);
        // Checked under leave's lock, so each block is either stored before zero or submitted
        // here.
        if (m_count > 0) {
            m_notifications.emplace_back(std::move(queue), std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

} // namespace platform
