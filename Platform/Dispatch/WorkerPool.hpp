#pragma once

#include "Platform/Dispatch/DispatchTime.hpp"

#include <cstdint>
#include <functional>

namespace platform::detail {

// The shared threads behind the global queues. Grows when every worker is busy (blocked work must
// not starve the rest), up to a cap.
void submitToWorkerPool(std::function<void()> work);

// Fires deadlines for asyncAfter and timer sources: the work runs on the thread that waited for the
// deadline, and may itself take long. Returns an id for cancelTimed.
std::uint64_t scheduleTimed(DispatchTime deadline, std::function<void()> work);
void cancelTimed(std::uint64_t id);

} // namespace platform::detail
