#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

// The progress of one piece of work: units done out of a total, and a cancellation request the
// work checks between its steps. Any thread.
class Progress {
public:
    static std::shared_ptr<Progress> make(std::int64_t totalUnitCount)
    {
        auto progress = std::make_shared<Progress>();
        progress->setTotalUnitCount(totalUnitCount);
        return progress;
    }

    std::int64_t totalUnitCount() const { return m_total.load(); }
    void setTotalUnitCount(std::int64_t count) { m_total.store(count); }
    std::int64_t completedUnitCount() const { return m_completed.load(); }
    void setCompletedUnitCount(std::int64_t count) { m_completed.store(count); }
    // Completed over total; 0 while the total is unknown (0 or less).
    double fractionCompleted() const
    {
        auto total = totalUnitCount();
        return total > 0 ? static_cast<double>(completedUnitCount()) / static_cast<double>(total) : 0.0;
    }

    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

private:
    std::atomic<std::int64_t> m_total { 0 };
    std::atomic<std::int64_t> m_completed { 0 };
    std::atomic<bool> m_cancelled { false };
};

} // namespace platform
