#pragma once

#include "QRVKTime/Utilities/Timers/TimerFactory.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchWorkItem.hpp"

#include <memory>

namespace QRVKTime {

// Calls its handler once, `timeInterval` seconds after the last resume(), on a serial queue of its
// own ("com.muvola.MUV.OneShotTimer", targeting the global default queue). Every resume() restarts
// the countdown, so calls closer together than the interval give one tick.
class OneShotTimer final : public TimerModel {
public:
    static std::shared_ptr<OneShotTimer> make(
        double timeInterval, platform::DispatchQoS qos, TimerEventHandler eventHandler = nullptr);

    OneShotTimer(double timeInterval, platform::DispatchQoS qos, TimerEventHandler eventHandler = nullptr);
    // A tick still pending is cancelled: nothing runs for a timer that has gone away.
    ~OneShotTimer() override;
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    // `oneShot` with the interval and the queue's quality of service.
    TimerFactory::TimerType timerType() const;

    TimerEventHandler eventHandler() const override { return m_eventHandler; }
    // A pending tick keeps calling the handler it was scheduled with.
    void setEventHandler(TimerEventHandler handler) override;
    TimerState state() const override { return m_state; }
    // Changes only the field.
    void setState(TimerState state) { m_state = state; }
    double timeInterval() const override { return m_timeInterval; }
    // Used by the next resume().
    void setTimeInterval(double seconds) { m_timeInterval = seconds; }

    // Becomes `resumed` and, with a handler, (re)schedules the one tick a full interval from now.
    void resume() override;
    // Becomes `suspended` and cancels the pending tick; a tick already running is not stopped.
    void suspend() override;
    void dispose() override;

private:
    std::shared_ptr<platform::DispatchWorkItem> m_pendingRequestWorkItem;
    TimerEventHandler m_eventHandler;
    TimerState m_state = TimerState::suspended;
    double m_timeInterval = 1.0;
    std::shared_ptr<platform::DispatchQueue> m_queue;
};

} // namespace QRVKTime
