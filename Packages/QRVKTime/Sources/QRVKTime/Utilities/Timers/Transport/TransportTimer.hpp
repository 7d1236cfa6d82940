#pragma once

#include "QRVKTime/Utilities/Timers/TimerModel.hpp"
#include "QRVKTime/Utilities/Timers/Transport/TransportClockEnvironment.hpp"
#include "QRVKTime/Utilities/Timers/Transport/TransportTimerEvent.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Media/AudioTime.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Screen;
class View;
class Window;
} // namespace platform

namespace QRVKTime {

// A playhead clock: started at a position, it reports the position at every display refresh,
// computed from the host clock rather than summed from tick intervals, so it never drifts. It can
// be stopped, paused and resumed after a delay, and tells its owner every change through one
// callback. Its refresh timer holds it until dispose(), so owners dispose it before letting go.
// Main thread only, except ticks of a clock made on another queue.
class TransportTimer : public std::enable_shared_from_this<TransportTimer> {
public:
    using EventHandler = std::function<void(const TransportTimerEvent&)>;

    // Ticks on the main thread from the display link of the view, window or screen.
    static std::shared_ptr<TransportTimer> make(const std::shared_ptr<platform::View>& view);
    static std::shared_ptr<TransportTimer> make(const std::shared_ptr<platform::Window>& window);
    // Fails with "Failed to get NSScreen for display link" without a screen.
    static std::shared_ptr<TransportTimer> make(const std::shared_ptr<platform::Screen>& screen);
    // Ticks on `dispatchQueue` from the main display's refresh.
    static std::shared_ptr<TransportTimer> make(const std::shared_ptr<platform::DispatchQueue>& dispatchQueue);
    // A clock on a tick source of the caller's own, in the environment given (the system's clock and
    // main queue unless another is passed).
    static std::shared_ptr<TransportTimer> make(std::shared_ptr<TimerModel> internalTimer,
        TransportClockEnvironment environment = TransportClockEnvironment::system());
    virtual ~TransportTimer();

    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler);
    bool isPaused() const { return m_isPaused; }
    // The position at the last tick, in seconds.
    double currentTime() const { return m_currentTime; }
    void setCurrentTime(double seconds) { m_currentTime = seconds; }

    bool isRunning() const;
    // 1 / the refresh timer's interval.
    double fps() const;

    // Starts counting from `position` at `hostTime` (now when absent). Positions beyond the ten-hour
    // shift plus the machine's uptime are held at that limit. A running clock logs and stays as it is.
    void start(double position, std::optional<std::uint64_t> hostTime = std::nullopt);
    void stop();
    // Stops (sending `stop`), marks the clock paused, then sends `pause`.
    void pause();
    // After max(delay, 0.1) s on the main thread: unpaused, running from currentTime, then `resume`.
    // A newer resume replaces a pending one. A delay of 0 or less restarts at once.
    void resume(double delay);
    // The tick.
    void updateTime();
    // Disposes the refresh timer, cancels a pending resume and drops the handler.
    void dispose();

private:
    TransportTimer(std::shared_ptr<TimerModel> internalTimer, TransportClockEnvironment environment);
    void send(const TransportTimerEvent& event);
    void restartFromPause();

    EventHandler m_eventHandler;
    bool m_isPaused = false;
    double m_currentTime = 0;
    std::shared_ptr<TimerModel> m_internalTimer;
    std::shared_ptr<platform::DispatchWorkItem> m_resumeTask;
    platform::AudioTime m_avStartTime;
    TransportClockEnvironment m_environment;
};

} // namespace QRVKTime
