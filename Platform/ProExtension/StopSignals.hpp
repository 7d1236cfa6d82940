#pragma once

#include "Platform/Dispatch/BackgroundWork.hpp"

#include <chrono>
#include <functional>

namespace platform {

// How long after a stop signal the process may take to end through its finish, which itself waits up to
// finishPatience for its background work, before the thread that took the signal ends it.
inline constexpr std::chrono::seconds stopSignalPatience = finishPatience + std::chrono::seconds(2);

// Runs `stop` on the main queue when the process receives SIGTERM or SIGINT (a session manager, a
// terminal's Ctrl-C, a script stopping the panel), so that the extension can end as it does when its
// host window closes. Where the process has not ended stopSignalPatience after the signal (its main
// thread held inside a library, or never woken, so that `stop` cannot run), the thread that took the
// signal removes the sockets of the process's named hosts, says so and ends the process at once with
// `status`, the one its finish gives a stop. Call once, from the main thread; later calls replace
// `stop` and `status`.
void stopOnTerminationSignals(std::function<void()> stop, int status);

} // namespace platform
