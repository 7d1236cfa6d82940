#pragma once

#include <functional>

namespace platform::test {

// Spins the main run loop until `condition` holds or `timeoutSeconds` pass. Returns whether it held.
bool spinMainLoopUntil(const std::function<bool()>& condition, double timeoutSeconds = 20.0);

// Spins the main run loop for a while, serving main-queue work and run-loop timers.
void spinMainLoop(double seconds);

} // namespace platform::test
