#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The kinds of entry the unified log knows; each maps to a journal priority.
enum class LogType { default_, info, debug, error, fault };

// A handle naming where entries go: a subsystem (reverse-DNS text) and a category.
struct OSLog {
    std::string subsystem;
    std::string category;
};

// One entry as written, as a test capture sees it.
struct LogEntry {
    std::string subsystem;
    std::string category;
    LogType type = LogType::default_;
    std::string message;
};

// Writes one entry. Goes to the systemd journal (MESSAGE, PRIORITY, SYSLOG_IDENTIFIER,
// SUBSYSTEM, CATEGORY) when a journal runs, otherwise to standard error, which leaves out debug
// entries unless the environment has MUV_LOG_DEBUG=1. Thread-safe.
void osLog(const OSLog& log, LogType type, std::string_view message);
// An entry made earlier, to be written later with the time it was made.
struct TimedLogEntry {
    LogType type = LogType::default_;
    std::string message;
    std::chrono::system_clock::time_point time;
};
// Writes entries made earlier, in order, as osLog would have when they were made (standard error shows
// their times), with few writes: a batch costs about what one entry does.
void osLog(const OSLog& log, const std::vector<TimedLogEntry>& entries);

// The NSLog counterpart: one line on standard error and, where a journal runs, in the journal
// under the process's name.
void NSLog(std::string_view message);

// Journal priority (syslog level) for a log type.
int journalPriority(LogType type);

// Whether entries go to the journal in this process.
bool journalAvailable();

// Observers that see every entry written while they are installed (tests read entries this
// way). An observer installed `instead` takes the entries for itself: while one is installed, they go
// to the observers only, not to the journal or standard error. Returns a token for removeLogObserver.
using LogObserver = std::function<void(const LogEntry&)>;
enum class LogObserving { alongside, instead };
int addLogObserver(LogObserver observer, LogObserving observing = LogObserving::alongside);
void removeLogObserver(int token);

} // namespace platform
