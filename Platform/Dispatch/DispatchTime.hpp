#pragma once

#include <chrono>

namespace platform {

using DispatchClock = std::chrono::steady_clock;

// A point on the monotonic clock, as dispatch deadlines use it.
struct DispatchTime {
    DispatchClock::time_point uptime;

    static DispatchTime now() { return { DispatchClock::now() }; }
    static DispatchTime distantFuture() { return { DispatchClock::time_point::max() }; }

    // Seconds since an arbitrary fixed start, for arithmetic and logs.
    double seconds() const { return std::chrono::duration<double>(uptime.time_since_epoch()).count(); }

    friend DispatchTime operator+(DispatchTime time, double seconds)
    {
        return { time.uptime
            + std::chrono::duration_cast<DispatchClock::duration>(std::chrono::duration<double>(seconds)) };
    }
    friend DispatchTime operator+(DispatchTime time, DispatchClock::duration interval)
    {
        return { time.uptime + interval };
    }
    auto operator<=>(const DispatchTime&) const = default;
};

// Converts seconds to the clock's duration, saturating instead of overflowing.
DispatchClock::duration dispatchInterval(double seconds);

} // namespace platform
