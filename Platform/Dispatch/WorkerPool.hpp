#pragma once

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchTime.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::detail {

// The shared threads behind the global queues. Grows when every worker is busy (blocked work must
// not starve the rest), up to a cap. `label` names the work (its queue's label) while it runs, for the
// report of work still running at the end; it must live as long as `work` does (the work holds its
// queue).
void submitToWorkerPool(std::function<void()> work, const std::string& label, ShutdownBehavior shutdown);

// Fires deadlines for asyncAfter and timer sources: the work runs on the thread that waited for the
// deadline, and may itself take long. `label`, when given, names it as above. Returns an id for
// cancelTimed.
std::uint64_t scheduleTimed(DispatchTime deadline, std::function<void()> work, const std::string* label = nullptr);
void cancelTimed(std::uint64_t id);

// Stops the deadlines and lets the pool run until no work that blocks the end is queued and nothing
// runs; work that is skipped at the end and has not started is dropped. From then on nothing starts on
// these threads. Returns false when work still ran at `deadline`.
bool finishWorkers(DispatchClock::time_point deadline);

// Whether the finish has begun: a serial queue that skips on shutdown drops its blocks from then on.
bool finishingWorkers();

// The work running on these threads now, with the threads that run it.
std::vector<RunningWork> runningWork();

} // namespace platform::detail
