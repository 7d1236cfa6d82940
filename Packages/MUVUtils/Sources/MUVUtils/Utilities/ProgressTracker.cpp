/*
 * Every accessor and increment takes the same mutex. Each read therefore sees a consistent state,
 * and increment's checks and its update happen as one step.
 */
#include "MUVUtils/Utilities/ProgressTracker.hpp"

namespace MUVUtils {

ProgressTracker::ProgressTracker(std::int64_t total)
    : m_total(total)
{
}

std::int64_t ProgressTracker::total() const
{
    std::lock_guard lock(m_mutex);
    return m_total;
}

std::int64_t ProgressTracker::index() const
{
    std::lock_guard lock(m_mutex);
    return m_index;
}

double ProgressTracker::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

std::string ProgressTracker::description() const
{
    std::lock_guard lock(m_mutex);
    return std::to_string(m_index) + "/" + std::to_string(m_total);
}

double ProgressTracker::increment()
{
    std::lock_guard lock(m_mutex);
    // Calls past the end return 1 and leave the index and progress as they were.
    if (m_index >= m_total)
        return 1;
    if (m_total < 1)
        return 0;
    ++m_index;
    // Example: a total of 4 gives 0.25, 0.5, 0.75 and 1 on successive calls.
    m_progress = static_cast<double>(m_index) / static_cast<double>(m_total);
    return m_progress;
}

} // namespace MUVUtils
