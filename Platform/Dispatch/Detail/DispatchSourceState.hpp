#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"

#include <functional>
#include <memory>
#include <mutex>

namespace platform::detail {

// What every dispatch source shares: its event and cancel handlers, its suspend count, the delivery
// of one event at a time on its queue and the cancel handler's one run there. A source's own state
// derives from it and says, under the lock, whether an event waits and what a delivery takes.
// - A new source is suspended (count 1); resuming past zero is ignored.
// - After cancel() no event handler starts; the cancel handler runs once, on the queue, after the
//   source was resumed if it was suspended.
// - Handlers are released after the lock is let go: their captures may own objects whose
//   destruction calls back into the source.
class DispatchSourceState : public std::enable_shared_from_this<DispatchSourceState> {
public:
    explicit DispatchSourceState(std::shared_ptr<DispatchQueue> queue);
    virtual ~DispatchSourceState() = default;
    DispatchSourceState(const DispatchSourceState&) = delete;
    DispatchSourceState& operator=(const DispatchSourceState&) = delete;

    void setEventHandler(std::function<void()> handler);
    void setCancelHandler(std::function<void()> handler);
    void resume();
    void suspend();
    void cancel();
    bool isCancelled() const;

protected:
    // What one delivery found under the lock: whether the event handler runs, and whether the
    // source ends (is cancelled) once it returned.
    struct Delivery {
        bool runsHandler = false;
        bool endsSource = false;
    };

    // Called with the lock held when the suspend count reaches zero on a source not cancelled;
    // true when an event waits and a delivery must be enqueued.
    virtual bool resumedLocked() = 0;
    // Called with the lock held by a delivery on the queue, on a source neither cancelled nor suspended.
    virtual Delivery takeDeliveryLocked() = 0;
    // Called without the lock, on the queue, after a delivery's handler returned (unless it ended the source).
    virtual void deliveryFinished() { }
    // Called with the lock held, once, when the source is cancelled.
    virtual void cancelledLocked() { }

    // Enqueues one delivery unless one waits already. Caller holds the lock.
    void enqueueLocked();
    // Marks a delivery as enqueued; true when the caller must submit it with submitDelivery, which it
    // may do after letting go of the lock. Caller holds the lock.
    bool claimDeliveryLocked();
    // Called without the lock when the handler may run on the calling thread.
    void submitDelivery(bool runningHereIfIdle);

    mutable std::mutex m_mutex;
    int m_suspendCount = 1;
    bool m_cancelled = false;

private:
    void deliver();
    void deliverCancelLocked();

    const std::shared_ptr<DispatchQueue> m_queue;
    std::function<void()> m_handler;
    std::function<void()> m_cancelHandler;
    bool m_eventQueued = false;
};

} // namespace platform::detail
