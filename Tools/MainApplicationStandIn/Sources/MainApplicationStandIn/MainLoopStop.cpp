/*
 * Posts a stop to the main run loop, or, if posting runs out of memory, stops the loop from the
 * calling thread.
 */
#include "MainApplicationStandIn/MainLoopStop.hpp"

#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"

namespace MainApplicationStandIn {

void stopMainRunLoop() noexcept
{
    if (!platform::ranWithinMemory([] { platform::RunLoop::main().perform([] { platform::RunLoop::main().stop(); }); }))
        platform::RunLoop::main().stop();
}

} // namespace MainApplicationStandIn
