#pragma once

#include "QRVKTime/Utilities/Timers/TimerModel.hpp"
#include "QRVKTime/Utilities/Timers/Transport/TransportClockEnvironment.hpp"
#include "QRVKTime/Utilities/Timers/Transport/TransportTimerEvent.hpp"

#include "Platform/Dispatch/DispatchWorkItem.hpp"
#include "Platform/Media/AudioTime.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace MUVTime {

// The product's playhead clock: started at a position and a host time, it reports the position at
// every refresh of the main display (on the main queue) and can be stopped, paused and resumed,
// optionally after a delay. The refresh timer holds the clock weakly, and the clock disposes the
// timer when it goes away, so neither keeps the other alive. Main thread only.
class LegacyTransportTimer : public std::enable_shared_from_this<LegacyTransportTimer> {
public:
    using EventHandler = std::function<void(const QRVKTime::TransportTimerEvent&)>;

    // Ticks from a display-link timer on the main queue.
    static std::shared_ptr<LegacyTransportTimer> make(EventHandler eventHandler);
    // A clock on any timer and environment (tests).
    static std::shared_ptr<LegacyTransportTimer> make(EventHandler eventHandler,
        std::shared_ptr<QRVKTime::TimerModel> mainTimer, QRVKTime::TransportClockEnvironment environment);
    virtual ~LegacyTransportTimer();

    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler);
    bool isPaused() const { return m_isPaused; }
    // The last reported position in seconds; also where a start without a position begins.
    double position() const { return m_position; }
    void setPosition(double seconds) { m_position = seconds; }
    // The host time of the last start.
    std::uint64_t lastStoredHostTime() const { return m_lastStoredHostTime; }
    const platform::AudioTime& startTime() const { return m_startTime; }
    const std::shared_ptr<QRVKTime::TimerModel>& mainTimer() const { return m_mainTimer; }
    // Whether a delayed resume is waiting.
    bool hasPendingResume() const { return m_pauseTimer && !m_pauseTimer->isCancelled(); }

    bool isRunning() const;
    double timeInterval() const;
    double fps() const;

    // From `position` (the stored position when absent) at `hostTime` (now when absent). Clears
    // `isPaused`. A running clock logs "Transport is already playing" and stays as it is.
    void start(std::optional<double> position = std::nullopt, std::optional<std::uint64_t> hostTime = std::nullopt);
    void stop();
    void pause();
    // After max(delay, 0.1) s (at once for a delay of 0 or less): unpaused, running from
    // `position`, then `resume`. Only the newest delayed resume stays pending.
    void resume(double delay);
    void updateTime();

private:
    LegacyTransportTimer(EventHandler eventHandler, std::shared_ptr<QRVKTime::TimerModel> mainTimer,
        QRVKTime::TransportClockEnvironment environment);
    void send(const QRVKTime::TransportTimerEvent& event);
    void restartFromPause();

    EventHandler m_eventHandler;
    std::shared_ptr<QRVKTime::TimerModel> m_mainTimer;
    std::shared_ptr<platform::DispatchWorkItem> m_pauseTimer;
    platform::AudioTime m_startTime;
    std::uint64_t m_lastStoredHostTime = 0;
    bool m_isPaused = false;
    double m_position = 0;
    QRVKTime::TransportClockEnvironment m_environment;
};

} // namespace MUVTime
