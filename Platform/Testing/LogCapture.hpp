#pragma once

#include "Platform/Log/OSLog.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::test {

// Records every log entry written while it lives. Entries are not echoed to standard error
// unless `echo` is true, so expected error lines stay out of test output.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const;
    std::vector<std::string> messages() const;
    // Whether some entry's message contains `text`.
    bool contains(const std::string& text) const;
    // How many entries' messages contain `text`.
    std::size_t count(const std::string& text) const;
    void clear();

private:
    // Shared with the observer: a thread may still be delivering an entry to it as the capture ends
    // (observers are called outside the log's lock), and must not write into a freed capture.
    struct Entries {
        std::mutex mutex;
        std::vector<LogEntry> entries;
    };
    std::shared_ptr<Entries> m_state = std::make_shared<Entries>();
    int m_token = 0;
    bool m_echo;
};

} // namespace platform::test
