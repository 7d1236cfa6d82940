/*
 * Keeps posted log entries with their times under m_mutex and schedules one delayed task on the
 * utility global queue per batch. The task, write, flush and the destructor each drain the batch
 * through writeWaitingLocked under m_writeMutex, taken before m_mutex. The task holds only a weak
 * pointer, so it does not keep the log alive, and entries still waiting at destruction are written
 * by the destructor.
 */
#include "MainApplicationStandIn/DeferredLog.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"

#include <chrono>

namespace MainApplicationStandIn {

// The constructor is private, so every log is owned by a shared_ptr and weak_from_this in post
// works.
std::shared_ptr<DeferredLog> DeferredLog::make(platform::OSLog log, double delaySeconds)
{
    return std::shared_ptr<DeferredLog>(new DeferredLog(std::move(log), delaySeconds));
}

DeferredLog::DeferredLog(platform::OSLog log, double delaySeconds)
    : m_log(std::move(log))
    , m_delay(delaySeconds)
{
}

DeferredLog::~DeferredLog()
{
    std::lock_guard lock(m_writeMutex);
    writeWaitingLocked();
}

void DeferredLog::post(platform::LogType type, std::string message)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back({ type, std::move(message), std::chrono::system_clock::now() });
        if (m_scheduled)
            return;
        m_scheduled = true;
    }
    // One task per batch: a steady stream of calls wakes the writer a few times a second, not per call.
    std::weak_ptr<DeferredLog> weak = weak_from_this();
    platform::DispatchQueue::global(platform::QoSClass::utility)
        ->asyncAfter(platform::DispatchTime::now() + m_delay, [weak] {
            if (auto self = weak.lock())
                self->flush();
        });
}

void DeferredLog::write(platform::LogType type, std::string_view message)
{
    std::lock_guard lock(m_writeMutex);
    writeWaitingLocked();
    platform::osLog(m_log, type, message);
}

void DeferredLog::flush()
{
    std::lock_guard lock(m_writeMutex);
    writeWaitingLocked();
}

std::size_t DeferredLog::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

void DeferredLog::writeWaitingLocked()
{
    std::vector<platform::TimedLogEntry> entries;
    {
        std::lock_guard lock(m_mutex);
        // The swap takes the whole batch and clears m_scheduled together, so a post arriving after
        // this schedules a new task.
        entries.swap(m_waiting);
        m_scheduled = false;
    }
    if (!entries.empty())
        platform::osLog(m_log, entries);
}

} // namespace MainApplicationStandIn
