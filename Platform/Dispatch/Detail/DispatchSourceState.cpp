/*
 * Implements the suspend, cancel and one-at-a-time delivery rules shared by dispatch sources. An
 * event enters through enqueueLocked or claimDeliveryLocked plus submitDelivery, which posts
 * deliver() to the queue. deliver() asks the subclass through takeDeliveryLocked whether the
 * handler runs, runs it outside the lock, then cancels or calls deliveryFinished. Cancellation
 * drops the event handler and posts the cancel handler once, when the suspend count is zero.
 */
#include "Platform/Dispatch/Detail/DispatchSourceState.hpp"

#include <utility>

namespace platform::detail {

DispatchSourceState::DispatchSourceState(std::shared_ptr<DispatchQueue> queue)
    : m_queue(std::move(queue))
{
}

void DispatchSourceState::setEventHandler(std::function<void()> handler)
{
    // The replaced handler leaves with the argument, after the lock.
    std::lock_guard lock(m_mutex);
    // After cancel the new handler is not stored and is destroyed with the argument.
    if (!m_cancelled)
        std::swap(m_handler, handler);
}

void DispatchSourceState::setCancelHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    if (!m_cancelled)
        std::swap(m_cancelHandler, handler);
}

void DispatchSourceState::resume()
{
    std::lock_guard lock(m_mutex);
    if (m_suspendCount == 0)
        return; // over-resume: ignored
    if (--m_suspendCount > 0)
        return;
    // A source cancelled while suspended gets its cancel handler only on this final resume.
    if (m_cancelled)
        deliverCancelLocked();
    else if (resumedLocked())
        enqueueLocked();
}

void DispatchSourceState::suspend()
{
    std::lock_guard lock(m_mutex);
    ++m_suspendCount;
}

void DispatchSourceState::cancel()
{
    // Declared before the lock_guard, so it is destroyed after the lock is released.
    std::function<void()> released; // destroyed after the lock is let go
    std::lock_guard lock(m_mutex);
    if (m_cancelled)
        return;
    m_cancelled = true;
    released = std::exchange(m_handler, nullptr);
    cancelledLocked();
    // While suspended, the cancel handler waits for resume to bring the count to zero.
    if (m_suspendCount == 0)
        deliverCancelLocked();
}

bool DispatchSourceState::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void DispatchSourceState::enqueueLocked()
{
    if (claimDeliveryLocked())
        submitDelivery(false);
}

bool DispatchSourceState::claimDeliveryLocked()
{
    // The flag keeps at most one delivery pending: three events arriving before the queue runs
    // yield one deliver().
    if (m_cancelled || m_suspendCount > 0 || m_eventQueued)
        return false;
    m_eventQueued = true;
    return true;
}

void DispatchSourceState::submitDelivery(bool runningHereIfIdle)
{
    // The captured shared pointer keeps the state alive until the delivery runs.
    auto deliver = [self = shared_from_this()] { self->deliver(); };
    if (runningHereIfIdle)
        m_queue->asyncRunningHereIfIdle(std::move(deliver));
    else
        m_queue->async(std::move(deliver));
}

void DispatchSourceState::deliver()
{
    std::function<void()> handler;
    Delivery delivery;
    {
        std::lock_guard lock(m_mutex);
        // Cleared first, so an event arriving during the handler can enqueue another delivery.
        m_eventQueued = false;
        if (m_cancelled || m_suspendCount > 0)
            return;
        delivery = takeDeliveryLocked();
        if (delivery.runsHandler)
            handler = m_handler;
    }
    if (handler)
        handler();
    if (delivery.endsSource)
        cancel();
    else
        deliveryFinished();
}

void DispatchSourceState::deliverCancelLocked()
{
    // exchange leaves nothing behind, so the cancel handler is posted at most once.
    auto handler = std::exchange(m_cancelHandler, nullptr);
    if (handler)
        m_queue->async(std::move(handler));
}

} // namespace platform::detail
