/*
 * Wraps a tick source as a playhead clock. Each tick of the internal timer calls updateTime, which
 * measures the host clock against a shifted start reference and sends the position to the single
 * handler. start sets that reference and resumes the source; stop and pause suspend it; resume
 * restarts from the last ticked position, either at once or through a work item given to the
 * environment. Until dispose, the internal timer's handler keeps the clock alive.
 */
#include "QRVKTime/Utilities/Timers/Transport/TransportTimer.hpp"

#include "QRVKTime/Utilities/Timers/DisplayLink/DisplayLinkTimer.hpp"
#include "QRVKTime/Utilities/Timers/DisplayLink/LegacyDisplayLinkTimer.hpp"

#include "QRVKUtils/Extensions/AVFoundation/AudioTimeExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace QRVKTime {

namespace Log = QRVKUtils::Log;

// m_avStartTime is declared before m_environment, so the parameter's hostTime is read before the
// parameter is moved away.
TransportTimer::TransportTimer(std::shared_ptr<TimerModel> internalTimer, TransportClockEnvironment environment)
    : m_internalTimer(std::move(internalTimer))
    , m_avStartTime(platform::AudioTime::withHostTime(environment.hostTime()))
    , m_environment(std::move(environment))
{
}

std::shared_ptr<TransportTimer> TransportTimer::make(
    std::shared_ptr<TimerModel> internalTimer, TransportClockEnvironment environment)
{
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<TransportTimer> clock(new TransportTimer(std::move(internalTimer), std::move(environment)));
    // The refresh timer holds the clock until dispose() drops this handler.
    clock->m_internalTimer->setEventHandler([clock] { clock->updateTime(); });
    return clock;
}

std::shared_ptr<TransportTimer> TransportTimer::make(const std::shared_ptr<platform::View>& view)
{
    return make(DisplayLinkTimer::make(view));
}

std::shared_ptr<TransportTimer> TransportTimer::make(const std::shared_ptr<platform::Window>& window)
{
    return make(DisplayLinkTimer::make(window));
}

std::shared_ptr<TransportTimer> TransportTimer::make(const std::shared_ptr<platform::Screen>& screen)
{
    if (!screen)
        throw QRVKUtils::makeError("Failed to get NSScreen for display link");
    return make(DisplayLinkTimer::make(screen));
}

std::shared_ptr<TransportTimer> TransportTimer::make(const std::shared_ptr<platform::DispatchQueue>& dispatchQueue)
{
    return make(LegacyDisplayLinkTimer::make(dispatchQueue));
}

TransportTimer::~TransportTimer()
{
    Log::debug("* { TransportTimer }");
}

void TransportTimer::setEventHandler(EventHandler handler)
{
    // The previous handler is destroyed only after the member holds the new one, so anything its
    // destruction sets off already sees the replacement.
    auto old = std::exchange(m_eventHandler, std::move(handler));
}

bool TransportTimer::isRunning() const
{
    return m_internalTimer->state() == TimerState::resumed;
}

double TransportTimer::fps() const
{
    return m_internalTimer->fps();
}

void TransportTimer::send(const TransportTimerEvent& event)
{
    if (m_eventHandler) {
        // The handler is called through a copy, so a handler that replaces or drops itself during
        // the call does not destroy the function that is still running.
        auto handler = m_eventHandler;
        handler(event);
    }
}

void TransportTimer::start(double position, std::optional<std::uint64_t> hostTime)
{
    if (isRunning()) {
        Log::error("Transport is already running");
        return;
    }
    // The reference is h shifted by 36000 − p seconds, and updateTime adds the same shift to every
    // reading, so the two cancel and a tick reads p plus the seconds elapsed since h. Example:
    // with h at 100 s of uptime the limit is 36100, so a position of 40000 starts at 36100.
    auto h = hostTime.value_or(m_environment.hostTime());
    // The reference may not fall below host time zero: a larger position is held at the limit.
    auto limit = transportHostTimeOffsetSeconds + platform::AudioTime::secondsForHostTime(h);
    // NaN is mapped to 0 here because std::min would pass it through: comparisons with NaN are
    // false.
    auto p = std::isnan(position) ? 0.0 : std::min(position, limit);
    m_avStartTime = QRVKUtils::offset(platform::AudioTime::withHostTime(h), transportHostTimeOffsetSeconds - p);
    // The source is resumed before `start` is sent, so a handler reading isRunning sees true.
    m_internalTimer->resume();
    send(TransportTimerEvent::state(TransportTimerPlayState::start));
}

void TransportTimer::stop()
{
    if (!isRunning())
        return;
    m_internalTimer->suspend();
    send(TransportTimerEvent::state(TransportTimerPlayState::stop));
}

void TransportTimer::pause()
{
    if (!isRunning())
        return;
    // m_isPaused is set after stop(), so a handler reacting to `stop` still reads isPaused as
    // false.
    stop();
    m_isPaused = true;
    send(TransportTimerEvent::state(TransportTimerPlayState::pause));
}

void TransportTimer::resume(double delay)
{
    // Only a paused clock resumes; a stopped one ignores this call.
    if (!m_isPaused)
        return;
    if (auto pending = std::exchange(m_resumeTask, nullptr))
        pending->cancel();
    // This test also catches a NaN delay, which restarts at once.
    if (!(delay > 0)) {
        // At once, and restarted as a delayed resume would be: a clock that reports `resume`
        // also runs.
        restartFromPause();
        return;
    }
    // The work item captures the clock weakly, so a pending resume does not keep it alive and does
    // nothing once it is gone.
    std::weak_ptr<TransportTimer> weak = weak_from_this();
    m_resumeTask = platform::DispatchWorkItem::make([weak] {
        if (auto self = weak.lock())
            self->restartFromPause();
    });
    // Delays under 0.1 s are raised to 0.1, so 0.05 waits 0.1 s.
    m_environment.runAfter(std::max(delay, 0.1), m_resumeTask);
}

void TransportTimer::restartFromPause()
{
    // The flag is cleared before start, so handlers see `start` and then `resume` with isPaused
    // already false.
    m_isPaused = false;
    start(m_currentTime);
    send(TransportTimerEvent::state(TransportTimerPlayState::resume));
}

void TransportTimer::updateTime()
{
    // The same shift that start built into the reference is added here.
    auto now = platform::AudioTime::withHostTime(m_environment.hostTime() + transportHostTimeOffset());
    auto interval = QRVKUtils::timeIntervalSince(now, m_avStartTime);
    // A tick without an interval leaves currentTime and the handler untouched.
    if (!interval)
        return;
    m_currentTime = *interval;
    send(TransportTimerEvent::time(*interval));
}

void TransportTimer::dispose()
{
    // A delayed resume must not act on a disposed clock.
    if (auto pending = std::exchange(m_resumeTask, nullptr))
        pending->cancel();
    // Disposing the internal timer drops the handler that captures this clock, which breaks the
    // cycle made in make.
    m_internalTimer->dispose();
    auto old = std::exchange(m_eventHandler, nullptr);
}

} // namespace QRVKTime
