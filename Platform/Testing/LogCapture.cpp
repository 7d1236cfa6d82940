/*
 * Registers, for the capture's lifetime, an observer that appends each entry to a list guarded by
 * a mutex and held through a shared_ptr. Every reader locks the same mutex, so entries that other
 * threads log arrive whole. With `echo` the observer runs alongside the log's normal output,
 * otherwise instead of it.
 */
#include "Platform/Testing/LogCapture.hpp"

namespace platform::test {

LogCapture::LogCapture(bool echo)
    : m_echo(echo)
{
    m_token = addLogObserver(
        [state = m_state](const LogEntry& entry) {
            std::lock_guard lock(state->mutex);
            state->entries.push_back(entry);
        },
        m_echo ? LogObserving::alongside : LogObserving::instead);
}

LogCapture::~LogCapture()
{
    // The token from the constructor removes exactly this capture's observer.
    removeLogObserver(m_token);
}

std::vector<LogEntry> LogCapture::entries() const
{
    // Gives a copy taken under the lock, so later logging does not change what the caller holds.
    std::lock_guard lock(m_state->mutex);
    return m_state->entries;
}

std::vector<std::string> LogCapture::messages() const
{
    std::lock_guard lock(m_state->mutex);
    std::vector<std::string> result;
    for (auto& entry : m_state->entries)
        result.push_back(entry.message);
    return result;
}

bool LogCapture::contains(const std::string& text) const
{
    // Matches substrings, so an empty `text` matches any entry that exists.
    std::lock_guard lock(m_state->mutex);
    for (auto& entry : m_state->entries)
        if (entry.message.find(text) != std::string::npos)
            return true;
    return false;
}

std::size_t LogCapture::count(const std::string& text) const
{
    // An empty `text` counts every entry.
    std::lock_guard lock(m_state->mutex);
    std::size_t found = 0;
    for (auto& entry : m_state->entries)
        if (entry.message.find(text) != std::string::npos)
            ++found;
    return found;
}

void LogCapture::clear()
{
    std::lock_guard lock(m_state->mutex);
    m_state->entries.clear();
}

} // namespace platform::test
