/*
 * Puts the timer interface over a DisplayLink. The timer keeps its own state and handler and
 * passes the handler on as the link's callback. resume, suspend and dispose map to the link's
 * start, suspend and cancel. When DisplayLink::make throws, the error is logged and m_displayLink
 * stays empty, and every call then skips the link.
 */
#include "QRVKTime/Utilities/Timers/DisplayLink/LegacyDisplayLinkTimer.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Error.hpp"

#include <utility>

namespace QRVKTime {

namespace Log = QRVKUtils::Log;

std::shared_ptr<LegacyDisplayLinkTimer> LegacyDisplayLinkTimer::make(std::shared_ptr<platform::DispatchQueue> queue)
{
    // The constructor is public here, so make_shared can build it.
    return std::make_shared<LegacyDisplayLinkTimer>(std::move(queue));
}

LegacyDisplayLinkTimer::LegacyDisplayLinkTimer(std::shared_ptr<platform::DispatchQueue> queue)
{
    Log::debug("Creating on", queue ? queue->label() : std::string("nil"));
    try {
        m_displayLink = DisplayLink::make(std::move(queue));
    } catch (const platform::Error& failure) {
        Log::error(failure.description());
    }
}

LegacyDisplayLinkTimer::~LegacyDisplayLinkTimer()
{
    Log::debug("* { DisplayLinkLegacyTimer }");
}

void LegacyDisplayLinkTimer::setEventHandler(TimerEventHandler handler)
{
    auto old = std::exchange(m_eventHandler, std::move(handler));
    // The link gets the stored handler, so an absent handler clears its callback too.
    if (m_displayLink)
        m_displayLink->setCallback(m_eventHandler);
}

double LegacyDisplayLinkTimer::timeInterval() const
{
    return m_displayLink ? m_displayLink->timeInterval() : 0.0;
}

void LegacyDisplayLinkTimer::resume()
{
    if (m_state == TimerState::resumed)
        return;
    if (m_displayLink)
        m_displayLink->start();
    // The state changes even with no link, or when the link logs a failed start.
    m_state = TimerState::resumed;
}

void LegacyDisplayLinkTimer::suspend()
{
    if (m_state != TimerState::resumed)
        return;
    if (m_displayLink)
        m_displayLink->suspend();
    m_state = TimerState::suspended;
}

void LegacyDisplayLinkTimer::dispose()
{
    if (m_displayLink)
        m_displayLink->cancel();
    setEventHandler(nullptr);
    // After the link is cancelled and dropped, a later resume() or suspend() changes only `state`.
    m_displayLink = nullptr;
}

} // namespace QRVKTime
