#pragma once

#include <algorithm>
#include <chrono>

namespace bench {

// The mean wall time of `count` steps, in seconds; 0 as soon as a step fails.
template <typename Step>
double secondsPer(int count, Step step)
{
    count = std::max(count, 1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        if (!step())
            return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

} // namespace bench
