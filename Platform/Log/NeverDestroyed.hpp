#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace platform {

// A function-local static that is made on first use and never destroyed. Threads that may still run
// at exit, and atexit handlers, reach these objects after static destruction has begun, so they must
// outlive it. The object lives in the static's own storage, so LeakSanitizer still sees what it holds
// as reachable. Usage: `static NeverDestroyed<Table> table(arguments); table->find(...)`.
template <typename T> class NeverDestroyed {
public:
    template <typename... Arguments> explicit NeverDestroyed(Arguments&&... arguments)
    {
        new (m_storage) T(std::forward<Arguments>(arguments)...);
    }
    // A braced list or a made value: `static NeverDestroyed<Map> map(Map { ... })`.
    explicit NeverDestroyed(T&& value) { new (m_storage) T(std::move(value)); }

    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;
    // The destructor stays trivial, so no exit handler is registered for the static.
    ~NeverDestroyed() = default;

    T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }
    const T& get() const { return *std::launder(reinterpret_cast<const T*>(m_storage)); }
    T& operator*() { return get(); }
    const T& operator*() const { return get(); }
    T* operator->() { return &get(); }
    const T* operator->() const { return &get(); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

} // namespace platform
