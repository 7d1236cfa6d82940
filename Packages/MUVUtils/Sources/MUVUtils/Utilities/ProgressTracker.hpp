#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

namespace MUVUtils {

// Counts finished steps out of a total for work on several threads. Every operation runs alone.
class ProgressTracker {
public:
    explicit ProgressTracker(std::int64_t total);
    virtual ~ProgressTracker() = default;

    virtual std::int64_t total() const;
    virtual std::int64_t index() const;
    virtual double progress() const;
    // "index/total", e.g. "0/10".
    virtual std::string description() const;

    // Counts one step and returns the fraction done; 1 once every step is counted (nothing more
    // is counted), 0 for a total below 1.
    virtual double increment();

private:
    mutable std::mutex m_mutex;
    std::int64_t m_total;
    std::int64_t m_index = 0;
    double m_progress = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const ProgressTracker& tracker)
{
    return stream << tracker.description();
}

} // namespace MUVUtils
