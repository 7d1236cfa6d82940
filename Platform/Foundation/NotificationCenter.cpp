/*
 * Keeps a mutex-guarded list of observation entries. Each entry is identified by an id that the
 * Observer token also holds, together with a weak reference to its center. Destroying the token,
 * or calling removeObserver, erases the entry. Posting copies the matching entries under the lock,
 * then calls each one without the lock, so a block may add or remove observers or post again.
 */
#include "Platform/Foundation/NotificationCenter.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

#include <algorithm>

namespace platform {

NotificationCenter::Observer::~Observer()
{
    // The lock fails once the center is gone, and then there is nothing to remove from.
    if (auto center = m_center.lock())
        center->remove(m_id);
}

std::shared_ptr<NotificationCenter> NotificationCenter::make()
{
    auto center = std::shared_ptr<NotificationCenter>(new NotificationCenter);
    // The weak self-reference is what each token gets, so a token never keeps its center alive.
    center->m_self = center;
    return center;
}

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter()
{
    // A function-local static is created once, thread-safely, on first call.
    static NeverDestroyed<std::shared_ptr<NotificationCenter>> center(make());
    return *center;
}

std::shared_ptr<NotificationCenter::Observer> NotificationCenter::addObserver(
    const std::string& name, const void* sender, std::shared_ptr<DispatchQueue> queue, Block block, const void* owner)
{
    auto observer = std::shared_ptr<Observer>(new Observer);
    std::lock_guard lock(m_mutex);
    observer->m_center = m_self;
    // Ids start at 1 and only grow, so removing by id never erases a different, later observation.
    observer->m_id = m_nextId++;
    m_entries.push_back(
        { observer->m_id, name, sender, owner, std::move(queue), std::make_shared<Block>(std::move(block)) });
    return observer;
}

std::size_t NotificationCenter::observerCount(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    // Only entries with exactly this name are counted; observers of every name (empty name) are
    // not.
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.name == name; }));
}

void NotificationCenter::remove(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
}

void NotificationCenter::removeObserver(const std::shared_ptr<Observer>& observer)
{
    if (observer)
        remove(observer->m_id);
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name)
{
    // Entries added without an owner store nullptr, so without this guard a null owner would erase
    // all of them.
    if (!owner)
        return;
    std::lock_guard lock(m_mutex);
    std::erase_if(
        m_entries, [&](const Entry& entry) { return entry.owner == owner && (name.empty() || entry.name == name); });
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<Entry> matches;
    {
        std::lock_guard lock(m_mutex);
        for (auto& entry : m_entries) {
            // An empty observed name matches any notification name, and a null sender matches any
            // object.
            if (!entry.name.empty() && entry.name != notification.name)
                continue;
            if (entry.sender && entry.sender != notification.object.get())
                continue;
            matches.push_back(entry);
        }
    }
    for (auto& entry : matches) {
        // An observer removed by an earlier one in this post is not called.
        {
            std::lock_guard lock(m_mutex);
            // A block called earlier in this same post may have removed this entry, so it is
            // looked up again before its block runs.
            if (std::none_of(m_entries.begin(), m_entries.end(), [&](auto& e) { return e.id == entry.id; }))
                continue;
        }
        auto block = entry.block;
        // When the poster already runs on the observer's queue, the block is called directly
        // instead of syncing onto that same queue.
        if (!entry.queue || entry.queue->isCurrent())
            (*block)(notification);
        else
            entry.queue->sync([&] { (*block)(notification); });
    }
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<void> object, ValueDictionary userInfo)
{
    post(Notification { name, std::move(object), std::move(userInfo) });
}

} // namespace platform
