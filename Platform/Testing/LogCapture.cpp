#include "Platform/Testing/LogCapture.hpp"

namespace platform::test {

LogCapture::LogCapture(bool echo)
    : m_echo(echo)
{
    m_token = addLogObserver([this](const LogEntry& entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    });
    if (!m_echo)
        setLogEchoSuppressed(true);
}

LogCapture::~LogCapture()
{
    removeLogObserver(m_token);
    if (!m_echo)
        setLogEchoSuppressed(false);
}

std::vector<LogEntry> LogCapture::entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> LogCapture::messages() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> result;
    for (auto& entry : m_entries)
        result.push_back(entry.message);
    return result;
}

bool LogCapture::contains(const std::string& text) const
{
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_entries)
        if (entry.message.find(text) != std::string::npos)
            return true;
    return false;
}

void LogCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace platform::test
