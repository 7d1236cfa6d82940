#pragma once

namespace MainApplicationStandIn {

// What a stop signal does, from the thread that took it: stops the main run loop between its tasks.
// Short of memory to post the stop (the loop's queue may need a new block for it), the loop is stopped
// from here, which takes none: a stop signal ends the stand-in whatever memory is left, but for a loop
// that has not begun to run by then.
void stopMainRunLoop() noexcept;

} // namespace MainApplicationStandIn
