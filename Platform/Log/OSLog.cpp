/*
 * Hands every log entry to all registered observers, then to the systemd journal if it accepts it,
 * and otherwise to standard error as a timestamped line. Observers live in a never-destroyed table
 * guarded by a mutex. An atomic count of instead observers lets each entry skip the journal and
 * standard error without taking that lock. The batch form groups standard-error lines so that each
 * write stays within PIPE_BUF unless one line alone is longer. NSLog writes to both standard error
 * and the journal.
 */
#include "Platform/Log/OSLog.hpp"

#include "Platform/Log/NeverDestroyed.hpp"

#include <climits>
#include <cstdlib>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

namespace platform {

namespace {

    struct Observers {
        std::mutex mutex;
        std::map<int, std::pair<LogObserver, LogObserving>> observers;
        // Tokens start at 1 and only count up, so a removed token is not handed out again.
        int nextToken = 1;
    };

    Observers& observers()
    {
        static NeverDestroyed<Observers> instance;
        return *instance;
    }

    // The observers installed `instead`: read at every entry without the observers' lock.
    std::atomic<int> g_observersInstead { 0 };

    bool writtenToObserversOnly()
    {
        return g_observersInstead.load(std::memory_order_relaxed) > 0;
    }

    const char* typeName(LogType type)
    {
        switch (type) {
        case LogType::default_:
            return "Default";
        case LogType::info:
            return "Info";
        case LogType::debug:
            return "Debug";
        case LogType::error:
            return "Error";
        case LogType::fault:
            return "Fault";
        }
        // This covers values outside the enumeration.
        return "Default";
    }

    std::string processName()
    {
        // Worked out once per process: the file name of the running executable, or "process" when
        // the link cannot be read. One byte of the buffer is held back.
        static const NeverDestroyed<std::string> name([] {
            char buffer[4096];
            auto length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
            if (length <= 0)
                return std::string("process");
            std::string path(buffer, static_cast<size_t>(length));
            auto slash = path.rfind('/');
            return slash == std::string::npos ? path : path.substr(slash + 1);
        }());
        return *name;
    }

    std::string timestamp(std::chrono::system_clock::time_point now)
    {
        using namespace std::chrono;
        auto seconds = system_clock::to_time_t(now);
        // The milliseconds within the second, appended after strftime's seconds as three digits,
        // so 42 ms is written ".042".
        auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm local {};
        localtime_r(&seconds, &local);
        char buffer[64];
        auto length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
        std::snprintf(buffer + length, sizeof buffer - length, ".%03lld", static_cast<long long>(millis));
        return buffer;
    }

    void notifyObservers(const LogEntry& entry)
    {
        auto& state = observers();
        std::vector<LogObserver> copies;
        {
            std::lock_guard lock(state.mutex);
            // Observers are copied under the lock and called after it is released, so an observer
            // can add or remove observers, or log, without the lock still held.
            for (auto& [token, observer] : state.observers)
                copies.push_back(observer.first);
        }
        for (auto& observer : copies)
            observer(entry);
    }

    // One write call per text of whole lines, so that concurrent entries do not interleave mid-line.
    void writeTextToStandardError(std::string_view text)
    {
        // The result is ignored, and a short write is not retried.
        auto unused = ::write(STDERR_FILENO, text.data(), text.size());
        (void)unused;
    }

    void writeToStandardError(const std::string& line)
    {
        writeTextToStandardError(line + '\n');
    }

    // Standard error shows what the system log shows by default: debug entries only when asked for
    // with MUV_LOG_DEBUG=1. The journal keeps them all, and observers see them all.
    bool shownOnStandardError(LogType type)
    {
        // Read once, at the first entry that asks.
        static const bool debugShown = [] {
            const char* value = std::getenv("MUV_LOG_DEBUG");
            return value && std::string_view(value) == "1";
        }();
        return type != LogType::debug || debugShown;
    }

} // namespace

int journalPriority(LogType type)
{
    switch (type) {
    case LogType::debug:
        return LOG_DEBUG;
    case LogType::info:
        return LOG_INFO;
    case LogType::default_:
        // Default entries go to the journal as notices.
        return LOG_NOTICE;
    case LogType::error:
        return LOG_ERR;
    case LogType::fault:
        return LOG_CRIT;
    }
    return LOG_NOTICE;
}

bool journalAvailable()
{
    // Checked once per process: a socket writable at first use counts as available from then on.
    static const bool available = access("/run/systemd/journal/socket", W_OK) == 0;
    return available;
}

namespace {

    // Hands one entry to the journal; false when none takes it, so that the caller writes it out.
    bool sendToJournal(const OSLog& log, LogType type, const std::string& message)
    {
        // A journal socket left by a journal that no longer runs refuses the entry: fall back then.
        return journalAvailable()
            && sd_journal_send("MESSAGE=%s", message.c_str(), "PRIORITY=%d", journalPriority(type),
                   "SYSLOG_IDENTIFIER=%s", log.subsystem.c_str(), "SUBSYSTEM=%s", log.subsystem.c_str(), "CATEGORY=%s",
                   log.category.c_str(), nullptr)
            >= 0;
    }

    std::string standardErrorLine(
        const OSLog& log, LogType type, const std::string& message, std::chrono::system_clock::time_point time)
    {
        // The line is the timestamp, the process name, [subsystem:category], <type> and then the
        // message.
        return timestamp(time) + " " + processName() + " [" + log.subsystem + ":" + log.category + "] <"
            + typeName(type) + "> " + message;
    }

} // namespace

void osLog(const OSLog& log, LogType type, std::string_view message)
{
    LogEntry entry { log.subsystem, log.category, type, std::string(message) };
    notifyObservers(entry);
    // Observers see every entry. Instead observers stop it before the journal is tried, and the
    // journal gets debug entries too, because it is tried before the standard-error filter.
    if (writtenToObserversOnly() || sendToJournal(log, type, entry.message) || !shownOnStandardError(type))
        return;
    writeToStandardError(standardErrorLine(log, type, entry.message, std::chrono::system_clock::now()));
}

void osLog(const OSLog& log, const std::vector<TimedLogEntry>& entries)
{
    // Lines go out a few kilobytes at a time, each write whole lines and no more than a pipe writes at
    // once, so that concurrent entries still do not interleave mid-line.
    std::string text;
    auto writeText = [&] {
        if (text.empty())
            return;
        writeTextToStandardError(text);
        text.clear();
    };
    for (const auto& timed : entries) {
        // Observers get each entry without its time.
        notifyObservers({ log.subsystem, log.category, timed.type, timed.message });
        if (writtenToObserversOnly() || sendToJournal(log, timed.type, timed.message)
            || !shownOnStandardError(timed.type))
            continue;
        auto line = standardErrorLine(log, timed.type, timed.message, timed.time);
        line.push_back('\n');
        // Flushes before a line that would take the text past PIPE_BUF. With PIPE_BUF 4096, text
        // of 4000 bytes and a 200-byte line, the 4000 go first. A single longer line is still
        // written in one call.
        if (text.size() + line.size() > PIPE_BUF)
            writeText();
        text += line;
    }
    writeText();
}

void NSLog(std::string_view message)
{
    // NSLog uses an empty subsystem and the category "NSLog". It skips the debug check, and it
    // writes to standard error even when the journal takes the entry.
    LogEntry entry { "", "NSLog", LogType::default_, std::string(message) };
    notifyObservers(entry);
    if (writtenToObserversOnly())
        return;
    auto name = processName();
    // This line shows the process id in brackets after the name, with no subsystem or type.
    writeToStandardError(timestamp(std::chrono::system_clock::now()) + " " + name + "[" + std::to_string(getpid())
        + "] " + entry.message);
    // The journal's answer is ignored, since the line is already on standard error.
    if (journalAvailable())
        sd_journal_send("MESSAGE=%s", entry.message.c_str(), "PRIORITY=%d", LOG_NOTICE, "SYSLOG_IDENTIFIER=%s",
            name.c_str(), nullptr);
}

int addLogObserver(LogObserver observer, LogObserving observing)
{
    auto& state = observers();
    std::lock_guard lock(state.mutex);
    int token = state.nextToken++;
    state.observers.emplace(token, std::pair { std::move(observer), observing });
    // Instead observers are counted so that entries can be rerouted without taking the lock.
    if (observing == LogObserving::instead)
        g_observersInstead.fetch_add(1, std::memory_order_relaxed);
    return token;
}

void removeLogObserver(int token)
{
    auto& state = observers();
    std::lock_guard lock(state.mutex);
    auto found = state.observers.find(token);
    if (found == state.observers.end())
        return;
    // Removing an instead observer lowers the count. An unknown or already removed token does
    // nothing.
    if (found->second.second == LogObserving::instead)
        g_observersInstead.fetch_sub(1, std::memory_order_relaxed);
    state.observers.erase(found);
}

} // namespace platform
