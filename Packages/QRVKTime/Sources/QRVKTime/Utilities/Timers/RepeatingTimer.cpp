#include "QRVKTime/Utilities/Timers/RepeatingTimer.hpp"

#include <utility>

namespace QRVKTime {

std::shared_ptr<RepeatingTimer> RepeatingTimer::make(
    double timeInterval, platform::DispatchQoS qos, int leeway, TimerEventHandler eventHandler)
{
    return std::make_shared<RepeatingTimer>(timeInterval, qos, leeway, std::move(eventHandler));
}

std::shared_ptr<RepeatingTimer> RepeatingTimer::makeOnQueue(
    double timeInterval, int leeway, std::shared_ptr<platform::DispatchQueue> queue)
{
    const auto qos = queue->qos();
    return std::make_shared<RepeatingTimer>(timeInterval, qos, leeway, nullptr, std::move(queue));
}

RepeatingTimer::RepeatingTimer(double timeInterval, platform::DispatchQoS qos, int leeway,
    TimerEventHandler eventHandler, std::shared_ptr<platform::DispatchQueue> queue)
    : m_eventHandler(std::move(eventHandler))
    , m_timeInterval(timeInterval)
    , m_leeway(leeway)
    , m_queue(queue ? std::move(queue) : platform::DispatchQueue::make("com.quorvane.QRVKTime.RepeatingTimer", qos))
{
}

RepeatingTimer::~RepeatingTimer()
{
    // A timer whose source was never made has nothing more to release.
    if (m_timer && !m_disposed)
        bringSourceToRest();
}

TimerFactory::TimerType RepeatingTimer::timerType() const
{
    return TimerFactory::TimerType::repeating(m_timeInterval, m_queue->qos(), m_leeway);
}

platform::DispatchSourceTimer& RepeatingTimer::source()
{
    if (!m_timer) {
        m_timer = platform::DispatchSourceTimer::make(m_queue);
        m_timer->schedule(platform::DispatchTime::now() + m_timeInterval, m_timeInterval, m_leeway / 1000.0);
        // A handler given at construction ticks exactly like one assigned later.
        if (m_eventHandler)
            m_timer->setEventHandler(m_eventHandler);
    }
    return *m_timer;
}

void RepeatingTimer::setEventHandler(TimerEventHandler handler)
{
    // The old handler is released last: its captures may own this timer's owner.
    auto old = std::exchange(m_eventHandler, std::move(handler));
    source().setEventHandler(m_eventHandler);
}

void RepeatingTimer::resume()
{
    if (m_disposed || m_state == TimerState::resumed)
        return;
    m_state = TimerState::resumed;
    source().resume();
}

void RepeatingTimer::suspend()
{
    if (m_disposed || m_state != TimerState::resumed)
        return;
    m_state = TimerState::suspended;
    source().suspend();
}

void RepeatingTimer::dispose()
{
    if (m_disposed)
        return;
    source();
    bringSourceToRest();
    m_disposed = true;
    auto old = std::exchange(m_eventHandler, nullptr);
    m_timer->setEventHandler(nullptr);
}

// Empty handler, cancel, and resume unless resumed: the source must never be left suspended or
// never activated once cancelled, and a running one stops.
void RepeatingTimer::bringSourceToRest()
{
    m_timer->setEventHandler([] {});
    m_timer->cancel();
    if (m_state != TimerState::resumed) {
        m_state = TimerState::resumed;
        m_timer->resume();
    }
}

} // namespace QRVKTime
