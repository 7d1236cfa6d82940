#pragma once

#include "Platform/Dispatch/HostClock.hpp"

#include <cstdint>

namespace QRVKUtils {

// Conversions between seconds and host ticks for one timebase. The process's own conversions use
// the host clock's timebase (see the free functions below); other timebases serve tests and
// recorded times of other machines.
struct HostTimeConversion {
    double secondsPerTick;
    double ticksPerSecond;

    explicit HostTimeConversion(platform::HostTimebase timebase);

    // Seconds to ticks, truncated toward zero. Seconds below one tick, negative seconds and
    // not-a-number give 0; more ticks than 64 bits hold give the largest count.
    std::uint64_t convertedToHostTime(double seconds) const;
    double hostTimeConvertedToTimeInterval(std::uint64_t hostTime) const;
};

// Seconds per host tick and host ticks per second of this machine, worked out once.
double machTimeSecondsPerTick();
double machTimeTicksPerSecond();

std::uint64_t convertedToHostTime(double seconds);
double hostTimeConvertedToTimeInterval(std::uint64_t hostTime);

// A duration given as whole seconds and attoseconds, in seconds.
double timeInterval(std::int64_t seconds, std::int64_t attoseconds);

} // namespace QRVKUtils
