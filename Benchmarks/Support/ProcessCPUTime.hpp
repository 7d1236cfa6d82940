#pragma once

#include <ctime>

namespace bench {

// CPU seconds of every thread of this process, at the clock's own resolution.
inline double processCPUSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

} // namespace bench
