#pragma once

#include "Platform/Dispatch/DispatchWorkItem.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace QRVKTime {

// Where a transport clock reads the host clock and waits for a delayed resume. The default reads
// the monotonic host clock and runs delayed work on the main queue; tests put a hand-driven clock
// in its place so positions and delays do not depend on a loaded machine.
struct TransportClockEnvironment {
    // Host ticks now.
    std::function<std::uint64_t()> hostTime;
    // Runs `item` on the main thread once `seconds` have passed, unless it is cancelled first.
    std::function<void(double seconds, std::shared_ptr<platform::DispatchWorkItem> item)> runAfter;

    static TransportClockEnvironment system();
};

// The shared ten-hour shift of the clocks' reference host times, in host ticks, worked out once:
// it keeps the reference of a start at a position larger than the machine's uptime above zero.
std::uint64_t transportHostTimeOffset();
inline constexpr double transportHostTimeOffsetSeconds = 36000;

} // namespace QRVKTime
