#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// A repeating or one-shot timer on a queue, shaped like the platform's timer source.
// - A new source is suspended (suspend count 1); `resume()` starts it.
// - `schedule` sets the first deadline, the repeat interval (0: fire once) and the leeway. Ticks fire
//   at their deadline: the leeway is never used to hold one back.
// - On an idle serial queue of the worker pool, the handler runs on the thread that waited for the
//   deadline, without waking another.
// - Ticks that fall due while the previous event is still waiting on the queue, or while the source
//   is suspended, merge into one event (`data()` tells how many).
// - After `cancel()` no event handler starts; the cancel handler runs once, on the queue.
// - Destroying the object cancels it; a handler already running finishes on its own copy.
class DispatchSourceTimer {
public:
    static std::shared_ptr<DispatchSourceTimer> make(std::shared_ptr<DispatchQueue> queue);
    ~DispatchSourceTimer();

    void schedule(DispatchTime deadline, double repeatingSeconds = 0, double leewaySeconds = 0);
    void setEventHandler(std::function<void()> handler);
    void setCancelHandler(std::function<void()> handler);
    void resume();
    void suspend();
    void cancel();
    bool isCancelled() const;
    // Ticks merged into the event being handled.
    std::uint64_t data() const;

    struct State;

private:
    explicit DispatchSourceTimer(std::shared_ptr<DispatchQueue> queue);
    std::shared_ptr<State> m_state;
};

// A source that merges added values and delivers their sum on a queue.
class DispatchSourceUserDataAdd {
public:
    static std::shared_ptr<DispatchSourceUserDataAdd> make(std::shared_ptr<DispatchQueue> queue);
    ~DispatchSourceUserDataAdd();

    void add(std::uint64_t value);
    void setEventHandler(std::function<void()> handler);
    void setCancelHandler(std::function<void()> handler);
    void resume();
    void suspend();
    void cancel();
    bool isCancelled() const;
    // The merged sum delivered to the running handler.
    std::uint64_t data() const;

    struct State;

private:
    explicit DispatchSourceUserDataAdd(std::shared_ptr<DispatchQueue> queue);
    std::shared_ptr<State> m_state;
};

} // namespace platform
