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

// Stops the deadlines and lets the pool run until nothing is queued or running; from then on nothing
// starts on these threads. Returns false when work still ran at `deadline`.
bool finishWorkers(DispatchClock::time_point deadline);

} // namespace platform::detail
