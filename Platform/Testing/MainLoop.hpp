#pragma once

#include <functional>

namespace platform::test {

// Spins the main run loop until `condition` holds or `timeoutSeconds` pass. Returns whether it held.
bool spinMainLoopUntil(const std::function<bool()>& condition, double timeoutSeconds = 20.0);

// Spins the main run loop for a while, serving main-queue work and run-loop timers.
void spinMainLoop(double seconds);

// Spins the main run loop until the main-queue work queued before the call has run (work it queues
// in turn may not have). Returns whether it ran within `timeoutSeconds`.
bool spinMainLoopUntilQueuedWorkRan(double timeoutSeconds = 20.0);

} // namespace platform::test
