#include "Platform/Testing/MainLoop.hpp"

#include "Platform/Dispatch/RunLoop.hpp"

namespace platform::test {

bool spinMainLoopUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    return RunLoop::main().runUntil(condition, timeoutSeconds);
}

void spinMainLoop(double seconds)
{
    RunLoop::main().runFor(seconds);
}

} // namespace platform::test
