#pragma once

#include <cstdint>

namespace platform {

// The ratio of nanoseconds per host tick (numer / denom).
struct HostTimebase {
    std::uint32_t numer = 1;
    std::uint32_t denom = 1;
    bool operator==(const HostTimebase&) const = default;
};

// The machine's monotonic host clock: CLOCK_MONOTONIC in nanoseconds, so its timebase is 1/1.
// Unaffected by changes of the wall clock; counts from an arbitrary start near boot.
struct HostClock {
    static std::uint64_t now();
    static HostTimebase timebase() { return {}; }
};

} // namespace platform
