#pragma once

#include "Platform/Foundation/Value.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class DispatchQueue;

// A posted notification. `object` is the sender (any shared object, compared by identity).
struct Notification {
    std::string name;
    std::shared_ptr<void> object;
    ValueDictionary userInfo;
};

// Broadcasts notifications to observers registered by name and, optionally, by sender.
// Observers without a queue run synchronously on the posting thread; observers with a queue run
// on it, and `post` waits for them (at once when the poster already runs on that queue).
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    // Removing the token (or dropping every copy of it) removes the observer.
    class Observer {
    public:
        ~Observer();
        Observer(const Observer&) = delete;
        Observer& operator=(const Observer&) = delete;

    private:
        friend class NotificationCenter;
        Observer() = default;
        std::weak_ptr<NotificationCenter> m_center;
        std::uint64_t m_id = 0;
    };

    static std::shared_ptr<NotificationCenter> defaultCenter();
    static std::shared_ptr<NotificationCenter> make();

    // Observes `name` (empty: every name) from `sender` (nullptr: any sender). `owner`, when given,
    // lets removeObserver(owner) remove every observation it made.
    [[nodiscard]] std::shared_ptr<Observer> addObserver(const std::string& name, const void* sender,
        std::shared_ptr<DispatchQueue> queue, Block block, const void* owner = nullptr);

    void removeObserver(const std::shared_ptr<Observer>& observer);
    void removeObserver(const void* owner, const std::string& name = {});

    void post(const Notification& notification);
    void post(const std::string& name, std::shared_ptr<void> object = nullptr, ValueDictionary userInfo = {});

    // The observations registered for exactly `name`: a diagnostic, and how tests see that an
    // object neither doubles its observers nor leaves them behind.
    std::size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        std::uint64_t id;
        std::string name;
        const void* sender;
        const void* owner;
        std::shared_ptr<DispatchQueue> queue;
        std::shared_ptr<Block> block;
    };

    void remove(std::uint64_t id);

    std::weak_ptr<NotificationCenter> m_self;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::uint64_t m_nextId = 1;
};

} // namespace platform
