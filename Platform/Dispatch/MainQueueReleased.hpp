#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"

#include <memory>
#include <utility>

namespace platform {

// A strong reference for a callback that is run, or dropped, on another thread (a reply of the link,
// a timer's tick): each copy lets go of its object on the main queue when it goes away elsewhere, so
// an object whose last other owner was the main thread is never destroyed on a worker thread.
template <typename T> class MainQueueReleased {
public:
    explicit MainQueueReleased(std::shared_ptr<T> object)
        : m_object(std::move(object))
    {
    }
    MainQueueReleased(const MainQueueReleased&) = default;
    MainQueueReleased(MainQueueReleased&&) noexcept = default;
    MainQueueReleased& operator=(const MainQueueReleased&) = delete;
    MainQueueReleased& operator=(MainQueueReleased&&) = delete;
    ~MainQueueReleased()
    {
        if (m_object && !isMainThread())
            DispatchQueue::main()->async([object = std::move(m_object)] {});
    }

    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }
    const std::shared_ptr<T>& get() const { return m_object; }

private:
    std::shared_ptr<T> m_object;
};

} // namespace platform
