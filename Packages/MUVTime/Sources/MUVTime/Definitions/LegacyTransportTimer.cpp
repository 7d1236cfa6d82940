/*
 * Turns a repeating main timer into a playhead position. start fixes a start time from a position
 * and a host time, each tick reports the time elapsed since then, and stop, pause and resume
 * switch the timer and send state events through one handler. The timer's callback holds the clock
 * weakly. A delayed resume is a work item scheduled through the environment, and a newer resume or
 * the destructor cancels it. Clocks come only from make, which wires the tick callback.
 */
#include "MUVTime/Definitions/LegacyTransportTimer.hpp"

#include "QRVKTime/Utilities/Timers/DisplayLink/LegacyDisplayLinkTimer.hpp"

#include "QRVKUtils/Extensions/AVFoundation/AudioTimeExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace MUVTime {

namespace Log = QRVKUtils::Log;
using QRVKTime::TransportTimerEvent;
using QRVKTime::TransportTimerPlayState;

LegacyTransportTimer::LegacyTransportTimer(EventHandler eventHandler, std::shared_ptr<QRVKTime::TimerModel> mainTimer,
    QRVKTime::TransportClockEnvironment environment)
    : m_eventHandler(std::move(eventHandler))
    , m_mainTimer(std::move(mainTimer))
    , m_startTime(platform::AudioTime::withHostTime(environment.hostTime()))
    , m_environment(std::move(environment))
{
}

std::shared_ptr<LegacyTransportTimer> LegacyTransportTimer::make(EventHandler eventHandler)
{
    return make(std::move(eventHandler), QRVKTime::LegacyDisplayLinkTimer::make(platform::DispatchQueue::main()),
        QRVKTime::TransportClockEnvironment::system());
}

std::shared_ptr<LegacyTransportTimer> LegacyTransportTimer::make(EventHandler eventHandler,
    std::shared_ptr<QRVKTime::TimerModel> mainTimer, QRVKTime::TransportClockEnvironment environment)
{
    // Built with new because the constructor is private. The tick callback is wired here because
    // the weak reference needs an owning shared pointer to exist first.
    std::shared_ptr<LegacyTransportTimer> clock(
        new LegacyTransportTimer(std::move(eventHandler), std::move(mainTimer), std::move(environment)));
    std::weak_ptr<LegacyTransportTimer> weak = clock;
    clock->m_mainTimer->setEventHandler([weak] {
        // A tick after the clock is gone does nothing.
        if (auto self = weak.lock())
            self->updateTime();
    });
    return clock;
}

LegacyTransportTimer::~LegacyTransportTimer()
{
    // Cancels any delayed resume and disposes the main timer, so neither acts after the clock's
    // owner lets go.
    if (m_pauseTimer)
        m_pauseTimer->cancel();
    m_mainTimer->dispose();
}

void LegacyTransportTimer::setEventHandler(EventHandler handler)
{
    // The previous handler is held in old and destroyed only after the new one is stored.
    auto old = std::exchange(m_eventHandler, std::move(handler));
}

bool LegacyTransportTimer::isRunning() const
{
    return m_mainTimer->state() == QRVKTime::TimerState::resumed;
}

double LegacyTransportTimer::timeInterval() const
{
    return m_mainTimer->timeInterval();
}

double LegacyTransportTimer::fps() const
{
    return 1.0 / timeInterval();
}

void LegacyTransportTimer::send(const TransportTimerEvent& event)
{
    if (m_eventHandler) {
        // Called on a copy so a handler that replaces itself through setEventHandler keeps running
        // to its end.
        auto handler = m_eventHandler;
        handler(event);
    }
}

void LegacyTransportTimer::start(std::optional<double> position, std::optional<std::uint64_t> hostTime)
{
    if (isRunning()) {
        Log::error("Transport is already playing");
        return;
    }
    auto p = position.value_or(m_position);
    auto h = hostTime.value_or(m_environment.hostTime());
    m_lastStoredHostTime = h;
    // The reference may not fall below host time zero: a larger position is held at the limit.
    auto limit = QRVKTime::transportHostTimeOffsetSeconds + platform::AudioTime::secondsForHostTime(h);
    // A NaN position starts from 0.
    p = std::isnan(p) ? 0.0 : std::min(p, limit);
    // updateTime subtracts this from now plus the offset, so the position is p plus the seconds
    // since h: started at 5, a tick 2 s later gives 7.
    m_startTime = QRVKUtils::offset(platform::AudioTime::withHostTime(h), QRVKTime::transportHostTimeOffsetSeconds - p);
    // A clock that runs is not paused, however it was started.
    m_isPaused = false;
    m_mainTimer->resume();
    send(TransportTimerEvent::state(TransportTimerPlayState::start));
}

void LegacyTransportTimer::updateTime()
{
    auto now = platform::AudioTime::withHostTime(m_environment.hostTime() + QRVKTime::transportHostTimeOffset());
    auto interval = QRVKUtils::timeIntervalSince(now, m_startTime);
    if (!interval)
        return;
    // Stored so a later start without a position continues from the last tick.
    m_position = *interval;
    send(TransportTimerEvent::time(*interval));
}

void LegacyTransportTimer::stop()
{
    if (!isRunning())
        return;
    m_mainTimer->suspend();
    send(TransportTimerEvent::state(TransportTimerPlayState::stop));
}

void LegacyTransportTimer::pause()
{
    if (!isRunning())
        return;
    // stop sends its own event first, so a pause reports stop, then pause.
    stop();
    m_isPaused = true;
    send(TransportTimerEvent::state(TransportTimerPlayState::pause));
}

void LegacyTransportTimer::resume(double delay)
{
    if (!m_isPaused)
        return;
    if (auto pending = std::exchange(m_pauseTimer, nullptr))
        pending->cancel();
    if (!(delay > 0)) {
        // At once, and restarted as a delayed resume would be.
        restartFromPause();
        return;
    }
    std::weak_ptr<LegacyTransportTimer> weak = weak_from_this();
    m_pauseTimer = platform::DispatchWorkItem::make([weak] {
        if (auto self = weak.lock())
            self->restartFromPause();
    });
    // Shorter delays are raised to 0.1 s, so 0.05 waits 0.1; larger delays are kept.
    m_environment.runAfter(std::max(delay, 0.1), m_pauseTimer);
}

void LegacyTransportTimer::restartFromPause()
{
    // start runs from the stored position at the current host time and sends start, so listeners
    // see start, then resume.
    m_isPaused = false;
    start();
    send(TransportTimerEvent::state(TransportTimerPlayState::resume));
}

} // namespace MUVTime
