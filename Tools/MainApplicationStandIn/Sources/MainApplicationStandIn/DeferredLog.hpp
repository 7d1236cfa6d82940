#pragma once

#include "Platform/Log/OSLog.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace MainApplicationStandIn {

// A log whose routine entries are written off the caller's path: a call answered on the link's thread
// does not wait for standard error or the journal. Posted entries keep their time and are written in
// order by a background task a short while after the first of a batch; an entry written at once first
// writes those still waiting, so that the log keeps the order of events. Thread-safe.
class DeferredLog : public std::enable_shared_from_this<DeferredLog> {
public:
    static std::shared_ptr<DeferredLog> make(platform::OSLog log, double delaySeconds = defaultDelay);
    ~DeferredLog();
    DeferredLog(const DeferredLog&) = delete;
    DeferredLog& operator=(const DeferredLog&) = delete;

    static constexpr double defaultDelay = 0.1;

    // Keeps an entry to be written within about the delay.
    void post(platform::LogType type, std::string message);
    // Writes the entries waiting, then this one, before returning.
    void write(platform::LogType type, std::string_view message);
    // Writes the entries waiting before returning.
    void flush();
    // How many entries wait.
    std::size_t waiting() const;

private:
    DeferredLog(platform::OSLog log, double delaySeconds);

    // Called with m_writeMutex held.
    void writeWaitingLocked();

    const platform::OSLog m_log;
    const double m_delay;
    // Held while writing, so that a batch and an entry written at once do not interleave.
    std::mutex m_writeMutex;
    mutable std::mutex m_mutex;
    std::vector<platform::TimedLogEntry> m_waiting;
    bool m_scheduled = false;
};

} // namespace MainApplicationStandIn
