#pragma once

#include <mutex>
#include <utility>

namespace platform {

// A value behind a lock of its own, read as a copy and replaced whole: for the handlers that an owner
// sets on one thread and that run on others. The copy is used after the lock is let go, and a replaced
// value is released after it too, so a handler may call back into its owner, and its captures may do
// so when they are destroyed.
template <typename T> class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value)
        : m_value(std::move(value))
    {
    }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    T get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    // Gives back the value it replaced, for the caller to release.
    T exchange(T value)
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_value, value);
        return value;
    }

    void set(T value) { exchange(std::move(value)); }

private:
    mutable std::mutex m_mutex;
    T m_value {};
};

} // namespace platform
