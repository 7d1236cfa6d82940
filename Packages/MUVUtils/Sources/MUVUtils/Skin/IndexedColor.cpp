/*
 * Runs the mirrored colour cycle. Every accessor holds the one mutex, so next() reads and advances
 * the index in one step.
 */
#include "MUVUtils/Skin/IndexedColor.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

#include "QRVKUtils/Logging/Log.hpp"

namespace MUVUtils {

IndexedColor::IndexedColor(std::vector<platform::Color> colors)
    : m_colors(std::move(colors))
{
    // An empty list is skipped here because rbegin() + 1 would pass rend().
    if (m_colors.size() > 1)
        m_colors.insert(m_colors.end(), m_colors.rbegin() + 1, m_colors.rend());
}

int IndexedColor::index() const
{
    std::lock_guard lock(m_mutex);
    return m_index;
}

std::vector<platform::Color> IndexedColor::colors() const
{
    std::lock_guard lock(m_mutex);
    return m_colors;
}

platform::Color IndexedColor::next()
{
    std::unique_lock lock(m_mutex);
    if (m_colors.empty()) {
        lock.unlock();
        QRVKUtils::Log::error("colors haven't been set");
        return MUVColor::misc();
    }
    // The index is raised before it is read, so the first next() on [a, b, c, b, a] gives b. After
    // index 4 it wraps to 0 and gives a.
    ++m_index;
    if (m_index >= static_cast<int>(m_colors.size()))
        m_index = 0;
    return m_colors[static_cast<std::size_t>(m_index)];
}

} // namespace MUVUtils
