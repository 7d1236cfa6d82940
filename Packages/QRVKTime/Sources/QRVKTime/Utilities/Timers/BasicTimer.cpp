/*
 * Drives a handler from a repeating timer on the main run loop. resume() replaces any earlier
 * run-loop timer with a new one whose action holds this object strongly; suspend() and dispose()
 * invalidate it, which is what lets that hold go. The state field keeps resume() and suspend()
 * from acting twice in a row.
 */
#include "QRVKTime/Utilities/Timers/BasicTimer.hpp"

#include <utility>

namespace QRVKTime {

std::shared_ptr<BasicTimer> BasicTimer::make(double timeInterval, int leeway, TimerEventHandler eventHandler)
{
    // The constructor is private, and resume() needs shared_from_this(), so every instance is
    // owned by a shared_ptr from here.
    return std::shared_ptr<BasicTimer>(new BasicTimer(timeInterval, leeway, std::move(eventHandler)));
}

BasicTimer::BasicTimer(double timeInterval, int leeway, TimerEventHandler eventHandler)
    : m_eventHandler(std::move(eventHandler))
    , m_timeInterval(timeInterval)
    , m_leeway(leeway)
{
}

TimerFactory::TimerType BasicTimer::timerType() const
{
    return TimerFactory::TimerType::basic(m_timeInterval, m_leeway);
}

void BasicTimer::setEventHandler(TimerEventHandler handler)
{
    // The old handler is released only after the field holds the new one.
    auto old = std::exchange(m_eventHandler, std::move(handler));
}

void BasicTimer::resume()
{
    if (m_state == TimerState::resumed)
        return;
    m_state = TimerState::resumed;
    // Any earlier run-loop timer is invalidated so two never tick at once.
    if (auto old = std::exchange(m_timer, nullptr))
        old->invalidate();
    // The run-loop timer holds this object strongly until it is invalidated.
    m_timer = std::make_shared<platform::RunLoopTimer>(m_timeInterval, /*repeats*/ true,
        [self = shared_from_this()](platform::RunLoopTimer&) { self->handleEvent(); });
    // Leeway is milliseconds and tolerance is seconds: 100 becomes 0.1.
    m_timer->setTolerance(static_cast<double>(m_leeway) / 1000.0);
    platform::RunLoop::main().addTimer(m_timer);
}

void BasicTimer::suspend()
{
    if (m_state != TimerState::resumed)
        return;
    m_state = TimerState::suspended;
    if (auto timer = std::exchange(m_timer, nullptr))
        timer->invalidate();
}

void BasicTimer::handleEvent()
{
    if (m_eventHandler) {
        // A copy: the handler may replace itself or dispose the timer while it runs.
        auto handler = m_eventHandler;
        handler();
    }
}

void BasicTimer::dispose()
{
    if (auto timer = std::exchange(m_timer, nullptr))
        timer->invalidate();
    auto old = std::exchange(m_eventHandler, nullptr);
}

} // namespace QRVKTime
