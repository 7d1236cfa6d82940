#pragma once

#include "QRVKTime/Utilities/Timers/TimerFactory.hpp"
#include "QRVKTime/Utilities/Timers/TimerModel.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchSource.hpp"

#include <memory>

namespace QRVKTime {

// Ticks every `timeInterval` seconds from a dispatch timer source on a serial queue of its own
// ("com.quorvane.QRVKTime.RepeatingTimer"), or on the caller's (makeOnQueue); the handler runs on that
// queue, never on the main thread.
// The source is made when first needed (a handler write, resume or dispose) and its first deadline
// is one interval after that moment. Ticks that fall due while suspended or while the queue is busy
// arrive as one. Releasing the timer is safe in every state: it first brings the source to rest.
class RepeatingTimer final : public TimerModel {
public:
    static std::shared_ptr<RepeatingTimer> make(
        double timeInterval, platform::DispatchQoS qos, int leeway, TimerEventHandler eventHandler = nullptr);

    // Ticks on `queue`, a serial queue of the caller's that is not the main queue, among its other
    // blocks: for state kept on that queue, which a tick then reaches without a hop. Its quality of
    // service is the queue's.
    static std::shared_ptr<RepeatingTimer> makeOnQueue(
        double timeInterval, int leeway, std::shared_ptr<platform::DispatchQueue> queue);

    RepeatingTimer(double timeInterval, platform::DispatchQoS qos, int leeway, TimerEventHandler eventHandler = nullptr,
        std::shared_ptr<platform::DispatchQueue> queue = nullptr);
    ~RepeatingTimer() override;
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // `repeating` with the interval, the queue's quality of service and the leeway.
    TimerFactory::TimerType timerType() const;

    TimerEventHandler eventHandler() const override { return m_eventHandler; }
    // Installs the handler on the source (making it if needed); an absent handler leaves the
    // source running with nothing to call.
    void setEventHandler(TimerEventHandler handler) override;
    TimerState state() const override { return m_state; }
    double timeInterval() const override { return m_timeInterval; }
    // Allowed lateness of a tick, in milliseconds.
    int leeway() const { return m_leeway; }

    // Each acts only on a change of `state`; after dispose() neither acts again.
    void resume() override;
    void suspend() override;
    // Empties and cancels the source and leaves it resumed (a cancelled source is never left
    // suspended); `state` reads `resumed` afterwards and no handler is held.
    void dispose() override;

private:
    platform::DispatchSourceTimer& source();
    void bringSourceToRest();

    TimerEventHandler m_eventHandler;
    TimerState m_state = TimerState::suspended;
    double m_timeInterval = 1.0;
    int m_leeway = 50;
    std::shared_ptr<platform::DispatchQueue> m_queue;
    std::shared_ptr<platform::DispatchSourceTimer> m_timer;
    bool m_disposed = false;
};

} // namespace QRVKTime
