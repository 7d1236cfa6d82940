#pragma once

#include <chrono>

namespace platform {

// Brings the threads behind the global queues and the timers to rest at the end of a program, before
// its static objects are destroyed: a block still running then would use libraries whose objects are
// being destroyed under it (the toolkit's image decoders, its plugin loaders). Blocks queued or
// running are waited for, even those queued meanwhile (a block may wait for one it queued); deadlines
// not yet due never fire; afterwards nothing starts on those threads. When work still runs after
// `patience`, the process ends at once with `exitStatus`, its static objects left alone.
// Main thread only, once the main loop has stopped; call it just before returning from main.
void finishBackgroundWork(int exitStatus, std::chrono::milliseconds patience = std::chrono::seconds(5));

} // namespace platform
