#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A block still running when the program finishes: its queue's label and the thread running it.
struct RunningWork {
    std::string label;
    pid_t thread = 0;
};

// How long the finish waits for work still running before it ends the process; other waits at the
// program's end that must not outlast it use it too.
inline constexpr std::chrono::seconds finishPatience { 5 };

// Brings the threads behind the global queues and the timers to rest at the end of a program, before
// its static objects are destroyed: a block still running then would use libraries whose objects are
// being destroyed under it (the toolkit's image decoders, its plugin loaders). Blocks queued or
// running are waited for, even those queued meanwhile (a block may wait for one it queued); deadlines
// not yet due never fire, nor do blocks of queues that skip on shutdown not yet started (see
// ShutdownBehavior); afterwards nothing starts on those threads, and work the main thread queues (a
// static object's destructor waiting for its queue) runs in line. When work still runs after
// `patience`, what still runs is logged, `stillRunning` (when given) is called with it, and the
// process ends at once with `exitStatus`, its static objects left alone: they may be in use. A test
// program passes a `stillRunning` that fails the program (Platform/Testing).
// Main thread only, once the main loop has stopped; call it just before returning from main.
// First runs the handlers added with onFinishBackgroundWorkBegins; once the queues are at rest, those
// added with onFinishBackgroundWork.
void finishBackgroundWork(int exitStatus, std::chrono::milliseconds patience = finishPatience,
    const std::function<void(const std::vector<RunningWork>&)>& stillRunning = {});

// Runs now the handlers added so far with onFinishBackgroundWorkBegins, given the time `patience` from
// now ends; finishBackgroundWork then runs only those added later. For a program whose teardown before
// its finish may be cut short (it waits on something that can end the process meanwhile): what must
// not be lost is done before it. Main thread only.
void beginFinishingBackgroundWork(std::chrono::milliseconds patience = finishPatience);

// Runs `handler` on the main thread in finishBackgroundWork, once the global queues are at rest: for
// objects whose own threads must end before static objects are destroyed (a network manager's
// connection thread). Handlers run in the reverse order of their adding.
void onFinishBackgroundWork(std::function<void()> handler);

// Runs `handler` on the main thread as finishBackgroundWork begins, before it waits for the global
// queues, whether they then come to rest or not: for work waiting on a deadline that must not be lost
// (a deadline not yet due never fires), which the handler does at once. The handler is given the
// time the finish's patience ends, and returns by then whatever the work it waits for does: the end
// of the program is bounded by that patience. Handlers run in the order of their adding.
void onFinishBackgroundWorkBegins(std::function<void(std::chrono::steady_clock::time_point deadline)> handler);

} // namespace platform
