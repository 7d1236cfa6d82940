/*
 * Keeps a loaded count, a total and a fraction under one mutex. Every getter and setter locks it,
 * so `increment`'s update of the count and the fraction happens as one step. The setters store
 * exactly what they are given: setting `loaded` or `total` does not recompute the fraction.
 */
#include "QRVKUtils/Definitions/LoadProgress.hpp"

#include <limits>

namespace QRVKUtils {

LoadProgress::LoadProgress(std::int64_t total)
    : m_total(total)
{
}

std::int64_t LoadProgress::loaded() const
{
    std::lock_guard lock(m_mutex);
    return m_loaded;
}

void LoadProgress::setLoaded(std::int64_t loaded)
{
    std::lock_guard lock(m_mutex);
    m_loaded = loaded;
}

std::int64_t LoadProgress::total() const
{
    std::lock_guard lock(m_mutex);
    return m_total;
}

void LoadProgress::setTotal(std::int64_t total)
{
    std::lock_guard lock(m_mutex);
    m_total = total;
}

double LoadProgress::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

void LoadProgress::setProgress(double progress)
{
    std::lock_guard lock(m_mutex);
    m_progress = progress;
}

void LoadProgress::increment()
{
    std::lock_guard lock(m_mutex);
    // A count at the top of its range stays there rather than wrapping.
    if (m_loaded < std::numeric_limits<std::int64_t>::max())
        m_loaded += 1;
    // For example, 3 of 4 gives 0.75, while a total of 0 leaves the last fraction in place instead
    // of dividing by zero.
    if (m_total != 0)
        m_progress = static_cast<double>(m_loaded) / static_cast<double>(m_total);
}

} // namespace QRVKUtils
