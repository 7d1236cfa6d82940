#pragma once

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchTime.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::detail {

// The shared threads behind the global queues. Grows when every worker is busy (blocked work must
// not starve the rest), up to a cap. `label` names the work (its queue's label) while it runs, for the
// report of work still running at the end; it must live as long as `work` does (the work holds its
// queue). Work that runs out of memory is dropped and said, paced, as on the deadline threads:
// nothing on a worker is there to handle the want.
void submitToWorkerPool(std::function<void()> work, const std::string& label, ShutdownBehavior shutdown);

// Runs a block of the main queue (labelled `label`) on the main thread's loop, which has nothing above
// it to handle a want of memory either: one that runs out of it is dropped and said, as a worker's is.
void runMainQueueBlock(const std::function<void()>& block, const std::string& label) noexcept;

// How long the pool asks for no new worker after one could not start (no room for its stack, or the
// process at its limit of threads): such a want lasts, and asking again at every block that finds no
// free worker cost a failed start each, thousands a second in a flood. The work meanwhile waits for a
// worker there is to come free; a pool with none asks at every block, as before.
inline constexpr std::chrono::milliseconds workerStartRetryPause { 100 };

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

// The work running on these threads now, and blocks run in place, with the threads that run them.
std::vector<RunningWork> runningWork();

// A queue's block run on a thread of the caller's rather than on a worker (runHereIfIdle: a link's IO
// thread), held to the same rules at the end as a posted block: while it lives the finish waits for it
// and names it in its report of work still running. Not admitted where a posted block would not start
// either: its queue skips on shutdown and the finish has begun, or the finish is over and this is not
// the main thread; the caller then posts the block instead. `label` must outlive it.
class WorkRunInPlace {
public:
    WorkRunInPlace(const std::string& label, ShutdownBehavior shutdown);
    ~WorkRunInPlace();
    WorkRunInPlace(const WorkRunInPlace&) = delete;
    WorkRunInPlace& operator=(const WorkRunInPlace&) = delete;

    bool admitted() const { return m_admitted; }
    const std::string& label() const { return m_label; }
    pid_t thread() const { return m_thread; }

private:
    const std::string& m_label;
    pid_t m_thread;
    bool m_admitted;
};

} // namespace platform::detail
