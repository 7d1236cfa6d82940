#pragma once

#include <cstdint>
#include <functional>

namespace QRVKTime {

enum class TimerState : std::uint8_t { suspended = 0, resumed = 1 };

using TimerEventHandler = std::function<void()>;

// What every timer offers, whatever drives its ticks. Timers are shared by reference
// (std::shared_ptr), never copied. Operations and handler writes come from one thread at a time;
// the handler runs on the thread or queue of the concrete timer.
class TimerModel {
public:
    virtual ~TimerModel() = default;

    virtual TimerEventHandler eventHandler() const = 0;
    virtual void setEventHandler(TimerEventHandler handler) = 0;
    // Reads the handler, lets `change` edit it and writes it back.
    void modifyEventHandler(const std::function<void(TimerEventHandler&)>& change)
    {
        auto handler = eventHandler();
        change(handler);
        setEventHandler(std::move(handler));
    }

    virtual TimerState state() const = 0;
    virtual double timeInterval() const = 0;

    // Starts ticks; a new timer is suspended and calls nothing until resumed.
    virtual void resume() = 0;
    // Holds ticks.
    virtual void suspend() = 0;
    // Ends the timer's working life: stops its tick source for good and drops the handler.
    virtual void dispose() = 0;

    // Ticks per second through this interface, whatever the concrete timer calls fps:
    // 1 / timeInterval (infinity for an interval of 0).
    double fps() const { return 1.0 / timeInterval(); }
};

} // namespace QRVKTime
