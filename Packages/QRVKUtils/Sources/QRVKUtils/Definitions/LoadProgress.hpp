#pragma once

#include <cstdint>
#include <mutex>

namespace QRVKUtils {

// Counts loaded items against a total and reports the fraction. Its operations run one at a time,
// so increments from many threads never lose a count and a read sees whole increments only.
class LoadProgress {
public:
    explicit LoadProgress(std::int64_t total);
    virtual ~LoadProgress() = default;

    std::int64_t loaded() const;
    void setLoaded(std::int64_t loaded);
    std::int64_t total() const;
    void setTotal(std::int64_t total);
    double progress() const;
    void setProgress(double progress);

    // One more item loaded; the fraction follows unless the total is 0 (then it keeps its value).
    // Not clamped: five of four is 1.25.
    virtual void increment();

private:
    mutable std::mutex m_mutex;
    std::int64_t m_loaded = 0;
    std::int64_t m_total;
    double m_progress = 0.0;
};

} // namespace QRVKUtils
