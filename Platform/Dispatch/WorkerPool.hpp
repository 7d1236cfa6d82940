#pragma once

#include "Platform/Dispatch/DispatchTime.hpp"

#include <cstdint>
#include <functional>

namespace platform::detail {

// The shared threads behind the global queues. Grows when every worker is busy (blocked work must
// not starve the rest), up to a cap.
void submitToWorkerPool(std::function<void()> work);

// One thread that fires deadlines: asyncAfter and timer sources. Returns an id for cancelTimed.
std::uint64_t scheduleTimed(DispatchTime deadline, std::function<void()> work);
void cancelTimed(std::uint64_t id);

} // namespace platform::detail
