#pragma once

#include "QRVKTime/Utilities/Timers/TimerFactory.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"

#include "Platform/Dispatch/RunLoop.hpp"

#include <memory>

namespace QRVKTime {

// Ticks on the main thread from a repeating run-loop timer, so ticks keep coming in nested loops
// (menus, modal sessions, mouse tracking). While resumed, the run loop keeps the timer alive through
// its run-loop timer: an owner that lets go without suspend() or dispose() does not stop the ticks.
class BasicTimer final : public TimerModel, public std::enable_shared_from_this<BasicTimer> {
public:
    static std::shared_ptr<BasicTimer> make(double timeInterval, int leeway, TimerEventHandler eventHandler = nullptr);

    // `basic` with the interval and the leeway.
    TimerFactory::TimerType timerType() const;

    TimerEventHandler eventHandler() const override { return m_eventHandler; }
    void setEventHandler(TimerEventHandler handler) override;
    TimerState state() const override { return m_state; }
    double timeInterval() const override { return m_timeInterval; }
    // Used by the next resume().
    void setTimeInterval(double seconds) { m_timeInterval = seconds; }
    // Allowed lateness in milliseconds; used by the next resume().
    int leeway() const { return m_leeway; }
    void setLeeway(int milliseconds) { m_leeway = milliseconds; }

    // Schedules a new run-loop timer: the first tick one interval from now. May be called from
    // another thread (the run loop takes the timer thread-safely).
    void resume() override;
    void suspend() override;
    // Stops the ticks and drops the handler; `state` is left as it was, so a later resume() of a
    // timer disposed while resumed does nothing.
    void dispose() override;

    // The run-loop timer's action: calls the handler if one is set.
    void handleEvent();

private:
    BasicTimer(double timeInterval, int leeway, TimerEventHandler eventHandler);

    TimerEventHandler m_eventHandler;
    TimerState m_state = TimerState::suspended;
    double m_timeInterval = 1.0;
    int m_leeway = 100;
    std::shared_ptr<platform::RunLoopTimer> m_timer;
};

} // namespace QRVKTime
