#pragma once

#include "Platform/Dispatch/ReadWriteLock.hpp"

#include <memory>
#include <type_traits>
#include <utility>

namespace QRVKUtils {

// One value guarded by a read-write lock: readers copy it out under the shared lock, writers and
// in-place modifications hold the exclusive lock. Copies of a box share the one guarded value.
// The lock is not recursive: never touch the same box from inside `modifyWrappedValue`.
// The box's lock: the platform's POSIX read-write lock, taken shared to read and exclusive to write.
using RWThreadLock = platform::ReadWriteLock;

template <typename T> class ThreadSafe {
public:
    explicit ThreadSafe(T wrappedValue = T())
        : m_box(std::make_shared<Box>(std::move(wrappedValue)))
    {
    }

    T wrappedValue() const
    {
        RWThreadLock::SharedScope scope(m_box->lock);
        return m_box->value;
    }

    void setWrappedValue(T value) const
    {
        RWThreadLock::ExclusiveScope scope(m_box->lock);
        m_box->value = std::move(value);
    }

    // Runs `reader` on the value under the shared lock, without copying it out. Returns what
    // `reader` returns.
    template <typename Reader> decltype(auto) readWrappedValue(Reader&& reader) const
    {
        RWThreadLock::SharedScope scope(m_box->lock);
        return std::forward<Reader>(reader)(std::as_const(m_box->value));
    }

    // Runs `mutation` on the value as one exclusive critical section; the lock is released
    // however it ends, an exception included. Returns what `mutation` returns.
    template <typename Mutation> decltype(auto) modifyWrappedValue(Mutation&& mutation) const
    {
        RWThreadLock::ExclusiveScope scope(m_box->lock);
        return std::forward<Mutation>(mutation)(m_box->value);
    }

private:
    struct Box {
        explicit Box(T initial)
            : value(std::move(initial))
        {
        }
        // Made before the value and released after it, so the value never outlives its guard.
        RWThreadLock lock;
        T value;
    };
    std::shared_ptr<Box> m_box;
};

} // namespace QRVKUtils
