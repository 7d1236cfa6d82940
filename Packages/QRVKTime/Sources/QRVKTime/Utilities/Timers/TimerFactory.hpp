#pragma once

#include "QRVKTime/Utilities/Timers/TimerModel.hpp"

#include "Platform/Dispatch/DispatchQoS.hpp"

#include <memory>
#include <variant>

namespace QRVKTime {

// Makes the general-purpose timers: a caller keeps a TimerModel and never the concrete class.
struct TimerFactory {
    TimerFactory() = delete;

    // The kind of timer to make and its parameters. Leeways are integer milliseconds.
    class TimerType {
    public:
        struct Basic {
            double timeInterval;
            int leeway;
            bool operator==(const Basic&) const = default;
        };
        struct OneShot {
            double timeInterval;
            platform::DispatchQoS qos;
            bool operator==(const OneShot&) const = default;
        };
        struct Repeating {
            double timeInterval;
            platform::DispatchQoS qos;
            int leeway;
            bool operator==(const Repeating&) const = default;
        };
        using Value = std::variant<Basic, OneShot, Repeating>;

        static TimerType basic(double timeInterval, int leeway) { return TimerType(Basic { timeInterval, leeway }); }
        static TimerType oneShot(double timeInterval, platform::DispatchQoS qos)
        {
            return TimerType(OneShot { timeInterval, qos });
        }
        static TimerType repeating(double timeInterval, platform::DispatchQoS qos, int leeway)
        {
            return TimerType(Repeating { timeInterval, qos, leeway });
        }

        const Value& value() const { return m_value; }
        // Equal when the same case with equal parameters.
        bool operator==(const TimerType&) const = default;

    private:
        explicit TimerType(Value value)
            : m_value(value)
        {
        }
        Value m_value;
    };

    // One frame at 60 frames per second (1/60 s), from the timecode frame rate on each read.
    static double fps60();
    // One frame at 30 frames per second (1/30 s).
    static double fps30();

    // A new, suspended timer of that kind with no handler. Parameters reach the timer unchecked:
    // callers give intervals above 0 and leeways of 0 or more.
    static std::shared_ptr<TimerModel> createTimer(const TimerType& type);
};

} // namespace QRVKTime
