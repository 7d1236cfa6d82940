#pragma once

#include <functional>

namespace platform {

// Runs `stop` on the main queue when the process receives SIGTERM or SIGINT (a session manager, a
// terminal's Ctrl-C, a script stopping the panel), so that the extension can end as it does when its
// host window closes. Call once, from the main thread; later calls replace `stop`.
void stopOnTerminationSignals(std::function<void()> stop);

} // namespace platform
