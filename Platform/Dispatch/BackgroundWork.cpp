#include "Platform/Dispatch/BackgroundWork.hpp"

#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform {

void finishBackgroundWork(int exitStatus, std::chrono::milliseconds patience)
{
    if (detail::finishWorkers(DispatchClock::now() + patience))
        return;
    NSLog("background work still running at exit; the process ends without destroying its static objects");
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

} // namespace platform
