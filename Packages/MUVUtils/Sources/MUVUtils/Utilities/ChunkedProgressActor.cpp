/*
 * Tracks the progress of a fixed number of chunks and reports their mean. Each read and update
 * takes the mutex, and meanLocked expects the caller to hold it.
 */
#include "MUVUtils/Utilities/ChunkedProgressActor.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include <numeric>

namespace MUVUtils {

namespace Log = QRVKUtils::Log;

ChunkedProgressActor::ChunkedProgressActor(std::int64_t chunklength)
{
    // A negative count is logged and leaves no chunks, so the mean stays 0 and every update is
    // rejected.
    if (chunklength < 0) {
        Log::error("ChunkedProgressActor: negative chunk count", chunklength);
        return;
    }
    m_progressCompleted.assign(static_cast<std::size_t>(chunklength), 0.0);
}

double ChunkedProgressActor::meanLocked() const
{
    if (m_progressCompleted.empty())
        return 0;
    // For example, chunks at 1, 0.5, 0 and 0 give 1.5 / 4 = 0.375.
    return std::accumulate(m_progressCompleted.begin(), m_progressCompleted.end(), 0.0)
        / static_cast<double>(m_progressCompleted.size());
}

double ChunkedProgressActor::totalCompleted() const
{
    std::lock_guard lock(m_mutex);
    return meanLocked();
}

std::vector<double> ChunkedProgressActor::progressCompleted() const
{
    std::lock_guard lock(m_mutex);
    return m_progressCompleted;
}

double ChunkedProgressActor::update(std::int64_t index, double progress)
{
    std::lock_guard lock(m_mutex);
    // An out-of-range index is logged and changes nothing; with 4 chunks, index 4 just returns the
    // current mean.
    if (index < 0 || static_cast<std::uint64_t>(index) >= m_progressCompleted.size()) {
        Log::error("ChunkedProgressActor: chunk index", index, "outside 0 ..<", m_progressCompleted.size());
        return meanLocked();
    }
    m_progressCompleted[static_cast<std::size_t>(index)] = progress;
    return meanLocked();
}

} // namespace MUVUtils
