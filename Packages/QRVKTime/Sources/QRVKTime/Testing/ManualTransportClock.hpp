/*
 * Test doubles for transport code. A clock's host time and delayed-work queue move only through
 * advance, and a timer model fires only through tick. environment() gives the transport closures
 * that hold the clock weakly, so once the clock is released they read host time 0 and drop new
 * work. Work queued with a delay falls due at the clock's time when it was queued plus that delay.
 * advance runs due work in due order, and work with equal due times runs in the order it was
 * queued.
 */
#pragma once

#include "QRVKTime/Utilities/Timers/TimerModel.hpp"
#include "QRVKTime/Utilities/Timers/Transport/TransportClockEnvironment.hpp"

#include "QRVKUtils/Definitions/HostTime.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace QRVKTime::testing {

// A host clock and a delay queue that move only when told, for transport clocks under test.
class ManualTransportClock : public std::enable_shared_from_this<ManualTransportClock> {
public:
    struct Scheduled {
        double due;
        double delay;
        std::shared_ptr<platform::DispatchWorkItem> item;
    };

    // Use this factory: environment() calls shared_from_this, which needs the clock to be owned by
    // a shared_ptr. The default start is 100 s.
    static std::shared_ptr<ManualTransportClock> make(double startSeconds = 100)
    {
        auto clock = std::make_shared<ManualTransportClock>();
        clock->m_now = startSeconds;
        return clock;
    }

    TransportClockEnvironment environment()
    {
        // Holding the clock weakly keeps the returned closures from keeping the clock alive.
        std::weak_ptr<ManualTransportClock> weak = shared_from_this();
        return {
            [weak] { return weak.lock() ? weak.lock()->hostTime() : 0; },
            [weak](double seconds, std::shared_ptr<platform::DispatchWorkItem> item) {
                if (auto self = weak.lock())
                    self->m_scheduled.push_back({ self->m_now + seconds, seconds, std::move(item) });
            },
        };
    }

    double seconds() const { return m_now; }
    std::uint64_t hostTime() const { return QRVKUtils::convertedToHostTime(m_now); }
    std::uint64_t hostTime(double seconds) const { return QRVKUtils::convertedToHostTime(seconds); }

    // Moves the clock on and runs, in order, the delayed work that falls due.
    void advance(double seconds)
    {
        m_now += seconds;
        // stable_sort keeps work with equal due times in the order it was queued.
        std::stable_sort(m_scheduled.begin(), m_scheduled.end(),
            [](const Scheduled& a, const Scheduled& b) { return a.due < b.due; });
        // The 1e-9 slack absorbs rounding in summed steps, so work due at the exact time reached
        // still runs.
        while (!m_scheduled.empty() && m_scheduled.front().due <= m_now + 1e-9) {
            // The entry is copied and removed before perform, so perform can add new entries to
            // the queue while this copy holds the item being run.
            auto next = m_scheduled.front();
            m_scheduled.erase(m_scheduled.begin());
            next.item->perform();
        }
    }

    // Delayed work not yet run and not cancelled.
    std::vector<Scheduled> pending() const
    {
        std::vector<Scheduled> result;
        for (auto& entry : m_scheduled)
            if (!entry.item->isCancelled())
                result.push_back(entry);
        return result;
    }

private:
    double m_now = 0;
    std::vector<Scheduled> m_scheduled;
};

// A timer that ticks only when told, counting how often its source was started and stopped.
class ManualTimer final : public TimerModel {
public:
    TimerEventHandler eventHandler() const override { return m_handler; }
    void setEventHandler(TimerEventHandler handler) override { m_handler = std::move(handler); }
    TimerState state() const override { return m_state; }
    double timeInterval() const override { return 1.0 / 60; }
    void resume() override
    {
        // resumes counts only changes from not resumed to resumed; resuming an already resumed
        // timer counts nothing.
        if (m_state != TimerState::resumed)
            ++resumes;
        m_state = TimerState::resumed;
    }
    void suspend() override
    {
        if (m_state == TimerState::resumed)
            ++suspends;
        m_state = TimerState::suspended;
    }
    void dispose() override
    {
        // Clearing the handler makes every later tick do nothing.
        disposed = true;
        m_handler = nullptr;
    }
    // One refresh, when resumed.
    void tick()
    {
        if (m_state == TimerState::resumed && m_handler) {
            // The handler is copied before the call, so the handler may replace or clear m_handler
            // while it runs.
            auto handler = m_handler;
            handler();
        }
    }

    int resumes = 0;
    int suspends = 0;
    bool disposed = false;

private:
    TimerEventHandler m_handler;
    TimerState m_state = TimerState::suspended;
};

} // namespace QRVKTime::testing
