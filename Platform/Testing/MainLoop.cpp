#include "Platform/Testing/MainLoop.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"

#include <memory>

namespace platform::test {

bool spinMainLoopUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    return RunLoop::main().runUntil(condition, timeoutSeconds);
}

void spinMainLoop(double seconds)
{
    RunLoop::main().runFor(seconds);
}

bool spinMainLoopUntilQueuedWorkRan(double timeoutSeconds)
{
    // The main queue runs its blocks in order: once this one has run, so has all before it.
    auto ran = std::make_shared<bool>(false);
    DispatchQueue::main()->async([ran] { *ran = true; });
    return spinMainLoopUntil([ran] { return *ran; }, timeoutSeconds);
}

} // namespace platform::test
