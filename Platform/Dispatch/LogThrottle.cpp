/*
 * Decides for each occurrence whether its line is written now or counted as held back, and builds
 * the line that speaks for the held-back ones. admit and takeHeldBack both restart the interval
 * and clear the count; heldBackDueIn only reads them.
 */
#include "Platform/Dispatch/LogThrottle.hpp"

#include <utility>

namespace platform {

LogThrottle::LogThrottle(Duration interval)
    : m_interval(interval)
{
}

std::optional<std::string> LogThrottle::admit(std::string line, TimePoint now)
{
    // A clock that went back (another one installed) holds nothing back.
    if (m_lastLine && now >= *m_lastLine && now - *m_lastLine < m_interval) {
        // The first held-back line is kept as the sample; a later one only sets the flag when it
        // differs from it.
        if (m_heldBack++ == 0)
            m_firstHeldBack = std::move(line);
        else if (!m_heldBackDiffer && line != m_firstHeldBack)
            m_heldBackDiffer = true;
        return std::nullopt;
    }
    m_lastLine = now;
    if (m_heldBack > 0) {
        const bool alike = !m_heldBackDiffer && m_firstHeldBack == line;
        line += " (" + std::to_string(m_heldBack)
            + (alike ? " more like it since the last such line)"
                     : " more of its kind since the last such line, not all for the same reason)");
    }
    m_heldBack = 0;
    m_firstHeldBack.clear();
    m_heldBackDiffer = false;
    return line;
}

std::optional<std::string> LogThrottle::takeHeldBack(TimePoint now)
{
    if (m_heldBack == 0)
        return std::nullopt;
    // Made before anything changes: where memory runs out making it, the count stays held back.
    auto line = m_heldBack == 1 ? m_firstHeldBack
                                : m_firstHeldBack + " (" + std::to_string(m_heldBack)
            + (m_heldBackDiffer ? " of its kind since the last such line, not all for the same reason)"
                                : " like it since the last such line)");
    m_lastLine = now;
    m_firstHeldBack.clear();
    m_heldBack = 0;
    m_heldBackDiffer = false;
    return line;
}

std::optional<LogThrottle::Duration> LogThrottle::heldBackDueIn(TimePoint now) const
{
    if (m_heldBack == 0)
        return std::nullopt;
    // m_heldBack becomes nonzero only inside admit's branch that needs m_lastLine set, so the
    // dereference holds; a clock that went back gives zero.
    const auto since = now - *m_lastLine;
    return since >= m_interval || since < Duration::zero() ? Duration::zero() : m_interval - since;
}

} // namespace platform
