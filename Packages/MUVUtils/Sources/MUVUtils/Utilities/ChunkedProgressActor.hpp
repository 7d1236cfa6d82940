#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace MUVUtils {

// One progress value per chunk of a job that runs on several threads; reports their mean. Every
// operation runs alone, so callers on any thread see a consistent state.
class ChunkedProgressActor {
public:
    // `chunklength` zeros; a negative length is logged and gives no chunks.
    explicit ChunkedProgressActor(std::int64_t chunklength);
    virtual ~ChunkedProgressActor() = default;

    // The mean of `progressCompleted`; 0 without chunks.
    virtual double totalCompleted() const;
    virtual std::vector<double> progressCompleted() const;
    // Stores `progress` for the chunk and returns the new mean. An index outside the chunks is
    // logged and ignored (the mean is returned unchanged).
    virtual double update(std::int64_t index, double progress);

private:
    double meanLocked() const;

    mutable std::mutex m_mutex;
    std::vector<double> m_progressCompleted;
};

} // namespace MUVUtils
