/*
 * Counts every occurrence and lets through at most one per interval, timed by the installed pacing
 * clock. A let-through occurrence answers how many it speaks for and resets the count.
 */
#include "Platform/Log/LogThrottle.hpp"

#include <utility>

namespace platform {

LogThrottle::LogThrottle(std::chrono::steady_clock::duration interval)
    : m_interval(interval)
{
}

std::optional<std::size_t> LogThrottle::admit()
{
    ++m_count;
    const auto now = LogPacingClock::current()->now();
    // The first occurrence always passes, because no earlier line is recorded.
    if (m_lastLine && now - *m_lastLine < m_interval)
        return std::nullopt;
    m_lastLine = now;
    return std::exchange(m_count, 0);
}

} // namespace platform
