#pragma once

#include "Platform/Log/NeverDestroyed.hpp"

#include <cstdint>
#include <functional>
#include <list>

namespace platform::detail {

// The threads that wait on every socket of the link (one epoll set). Each event runs its handler on
// one of them; a handler that takes long holds back only its own socket, as a spare thread is kept
// waiting for the others. A handler must serialise its own work when events may overlap.
class XPCIOLoop {
public:
    using Handler = std::function<void(std::uint32_t events)>;
    // Added to the events of a delivery from a one-shot registration, which its handler must arm again.
    static constexpr std::uint32_t kOneShotDelivery = 1u << 29;
    // Threads the loop starts at most: handlers that all take long hold back the other sockets past
    // these, and no peer can make the process start threads without end. After one could not start,
    // the loop asks for none for the worker pool's workerStartRetryPause, unless it has none.
    static constexpr int maximumThreads = 16;

    static XPCIOLoop& shared();

    // Watches `fd`; returns the id that names the registration, or 0 (with errno set and the reason
    // logged) when it cannot. Any thread.
    std::uint64_t add(int fd, std::uint32_t events, Handler handler);
    // Changes the events watched. Any thread.
    void modify(std::uint64_t id, int fd, std::uint32_t events);
    // Stops watching; the handler is released on a loop thread. Any thread.
    void remove(std::uint64_t id, int fd);
    // Runs a block on a loop thread; posted blocks run one at a time, in order.
    void post(std::function<void()> block);

    // A block made ready to be posted later by a thread that may not allocate then (one letting go of
    // something, where memory may have run out): what posting takes is taken when it is made.
    class Prepared {
    public:
        Prepared() = default;
        // Allocates; throws std::bad_alloc where memory is short.
        explicit Prepared(std::function<void()> block);
        bool isEmpty() const { return m_entry.empty(); }

    private:
        friend class XPCIOLoop;
        // One entry, linked into the posted blocks as it is.
        std::list<std::function<void()>> m_entry;
    };
    // As post, allocating nothing and never throwing where the loop is open; `prepared` is empty after.
    void post(Prepared& prepared) noexcept;
    bool isLoopThread() const;
    // Whether a thread of the loop waits for events now, free to take another socket's.
    bool hasWaitingThread() const;

    struct State;

private:
    friend class platform::NeverDestroyed<XPCIOLoop>;
    XPCIOLoop();
    // Has a thread run the posted blocks: the loop's, through its wake-up, else one of their own.
    void wakeForPosted() noexcept;
    State* m_state;
};

} // namespace platform::detail
