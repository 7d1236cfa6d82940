#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"

#include <functional>
#include <memory>

namespace platform {

// Watches a descriptor for reading and runs a handler on a queue while data waits, in the shape of the
// platform's read source. One thread waits on one epoll for every read source of the process.
// - A new source is suspended; `resume()` starts watching.
// - While the descriptor stays readable, the handler runs once per readiness: the descriptor is
//   watched again only after the handler returns, so a handler reads what it wants and is called
//   again if something is left. Readiness while suspended is delivered on resume.
// - The source does not own the descriptor. `cancel()` stops watching it before it returns, so the
//   owner may close it then or in the cancel handler; no event handler starts after cancel().
// - The cancel handler runs once, on the queue, after resume if the source was suspended.
// - Destroying the object cancels it; a handler already running finishes on its own copy.
class DispatchSourceRead {
public:
    // Nothing when the process cannot watch descriptors (no epoll instance); the failure is logged.
    static std::shared_ptr<DispatchSourceRead> make(int descriptor, std::shared_ptr<DispatchQueue> queue);
    ~DispatchSourceRead();
    DispatchSourceRead(const DispatchSourceRead&) = delete;
    DispatchSourceRead& operator=(const DispatchSourceRead&) = delete;

    void setEventHandler(std::function<void()> handler);
    void setCancelHandler(std::function<void()> handler);
    void resume();
    void suspend();
    void cancel();
    bool isCancelled() const;
    int descriptor() const;

    struct State;

private:
    explicit DispatchSourceRead(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

} // namespace platform
