/*
 * Runs one tick per resume() as a cancellable work item on a private serial queue. Each resume()
 * cancels the previous work item before scheduling a new one, so only the latest one can run. The
 * work item captures a copy of the handler, not the timer. suspend(), dispose() and the destructor
 * cancel whatever work item is still pending.
 */
#include "QRVKTime/Utilities/Timers/OneShotTimer.hpp"

#include <utility>

namespace QRVKTime {

std::shared_ptr<OneShotTimer> OneShotTimer::make(
    double timeInterval, platform::DispatchQoS qos, TimerEventHandler eventHandler)
{
    return std::make_shared<OneShotTimer>(timeInterval, qos, std::move(eventHandler));
}

OneShotTimer::OneShotTimer(double timeInterval, platform::DispatchQoS qos, TimerEventHandler eventHandler)
    : m_eventHandler(std::move(eventHandler))
    , m_timeInterval(timeInterval)
    , m_queue(platform::DispatchQueue::make("com.muvola.MUV.OneShotTimer", qos,
          platform::DispatchQueue::Attributes::serial, platform::DispatchQueue::global(platform::QoSClass::default_)))
{
}

OneShotTimer::~OneShotTimer()
{
    if (m_pendingRequestWorkItem)
        m_pendingRequestWorkItem->cancel();
}

TimerFactory::TimerType OneShotTimer::timerType() const
{
    return TimerFactory::TimerType::oneShot(m_timeInterval, m_queue->qos());
}

void OneShotTimer::setEventHandler(TimerEventHandler handler)
{
    auto old = std::exchange(m_eventHandler, std::move(handler));
}

void OneShotTimer::resume()
{
    m_state = TimerState::resumed;
    // Without a handler the state still becomes resumed, but nothing new is scheduled.
    if (!m_eventHandler)
        return;
    if (m_pendingRequestWorkItem)
        m_pendingRequestWorkItem->cancel();
    // A copy of the handler: a later setEventHandler() leaves this tick alone, and the item holds
    // no reference to the timer.
    m_pendingRequestWorkItem = platform::DispatchWorkItem::make([handler = m_eventHandler] { handler(); });
    // With an interval of 0.5, the handler runs 0.5 s after this call unless the item is cancelled
    // first.
    m_queue->asyncAfter(platform::DispatchTime::now() + m_timeInterval, m_pendingRequestWorkItem);
}

void OneShotTimer::suspend()
{
    m_state = TimerState::suspended;
    if (auto pending = std::exchange(m_pendingRequestWorkItem, nullptr))
        pending->cancel();
}

void OneShotTimer::dispose()
{
    // The pending tick is cancelled before the handler is dropped.
    suspend();
    auto old = std::exchange(m_eventHandler, nullptr);
}

} // namespace QRVKTime
