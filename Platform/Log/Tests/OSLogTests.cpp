#include "Platform/Log/OSLog.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

TEST(OSLog, ObserversSeeEveryEntryWithItsHandleAndType)
{
    test::LogCapture capture;
    osLog({ "com.example", "Info" }, LogType::info, "first");
    NSLog("☎️ second");
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].subsystem, "com.example");
    EXPECT_EQ(entries[0].category, "Info");
    EXPECT_EQ(entries[0].type, LogType::info);
    EXPECT_EQ(entries[0].message, "first");
    EXPECT_EQ(entries[1].message, "☎️ second");
}

// What `write` puts on standard error.
std::string standardErrorOf(const std::function<void()>& write)
{
    char path[] = "/tmp/muv-oslog-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
        return "cannot make a file";
    const int saved = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    write();
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text(64 * 1024, '\0');
    text.resize(static_cast<std::size_t>(std::max<ssize_t>(pread(file, text.data(), text.size(), 0), 0)));
    close(file);
    unlink(path);
    return text;
}

// A capture that does not echo takes the entries for itself for as long as it lives, even when
// another such capture inside it ends first.
TEST(OSLog, ObserversThatTakeTheEntriesKeepThemOffStandardErrorWhileAnyIsInstalled)
{
    const auto text = standardErrorOf([] {
        {
            test::LogCapture outer;
            {
                test::LogCapture inner;
            }
            NSLog("taken after an inner capture ended");
            EXPECT_TRUE(outer.contains("taken after an inner capture ended"));
        }
        {
            test::LogCapture echoing(true);
            NSLog("echoed");
        }
        NSLog("written");
    });
    EXPECT_EQ(text.find("taken after"), std::string::npos) << text;
    EXPECT_NE(text.find("] echoed"), std::string::npos) << text;
    EXPECT_NE(text.find("] written"), std::string::npos) << text;
}

TEST(OSLog, TypesMapToJournalPriorities)
{
    EXPECT_EQ(journalPriority(LogType::debug), 7);
    EXPECT_EQ(journalPriority(LogType::info), 6);
    EXPECT_EQ(journalPriority(LogType::error), 3);
}

// Where a journal runs, an entry we write can be read back with journalctl.
TEST(OSLog, EntriesReachTheJournalWhereOneRuns)
{
    if (!journalAvailable() || access("/usr/bin/journalctl", X_OK) != 0)
        GTEST_SKIP() << "no systemd journal in this environment";
    std::string marker = "muv-journal-check-" + std::to_string(getpid());
    osLog({ "com.quorvane.test", "Info" }, LogType::info, marker);
    std::string command = "journalctl --no-pager -q -o cat SUBSYSTEM=com.quorvane.test MESSAGE=" + marker;
    std::string output;
    // The journal stores the entry in its own time, which on a loaded machine may be seconds: ask
    // until it shows, for up to half a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::array<char, 256> buffer {};
        output.clear();
        while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
            output += buffer.data();
        if (output.find(marker) != std::string::npos || std::chrono::steady_clock::now() >= deadline)
            break;
        usleep(100000);
    }
    EXPECT_NE(output.find(marker), std::string::npos);
}

TEST(OSLog, EntriesWrittenLaterShowTheTimesTheyWereMadeInOrder)
{
    if (journalAvailable())
        GTEST_SKIP() << "entries go to the journal, which stamps them itself";
    auto madeAt = [](int hour) {
        std::tm made {};
        made.tm_year = 2001 - 1900;
        made.tm_mon = 2;
        made.tm_mday = 4;
        made.tm_hour = hour;
        made.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&made));
    };
    // More than one pipe write of lines, so that the batch is cut between lines.
    std::vector<TimedLogEntry> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back({ LogType::info, "made earlier " + std::to_string(i), madeAt(i < 30 ? 12 : 13) });
    const auto text = standardErrorOf([&] {
        test::LogCapture seen(true);
        osLog({ "com.quorvane.test", "Info" }, entries);
        EXPECT_EQ(seen.messages().size(), entries.size());
    });
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), entries.size()) << text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto stamp = std::string("2001-03-04 ") + (i < 30 ? "12" : "13") + ":00:00.000 ";
        EXPECT_EQ(lines[i].rfind(stamp, 0), 0u) << lines[i];
        EXPECT_TRUE(lines[i].ends_with("<Info> made earlier " + std::to_string(i))) << lines[i];
    }
}

// Standard error shows what the system log shows by default: no debug entries (a program's report on
// its standard output is not mixed with them), every other kind; observers still see them all.
TEST(OSLog, StandardErrorLeavesOutDebugEntriesAsTheSystemLogDoes)
{
    if (journalAvailable())
        GTEST_SKIP() << "entries go to the journal, which keeps every kind";
    if (const char* shown = std::getenv("MUV_LOG_DEBUG"); shown && std::string(shown) == "1")
        GTEST_SKIP() << "MUV_LOG_DEBUG=1 asks for debug entries on standard error";
    const OSLog log { "com.quorvane.test", "Levels" };
    std::vector<LogEntry> seen;
    const auto text = standardErrorOf([&] {
        test::LogCapture capture(true);
        osLog(log, LogType::debug, "a debug entry");
        osLog(log, LogType::info, "an info entry");
        osLog(log, LogType::error, "an error entry");
        osLog(log,
            { { LogType::debug, "a later debug entry", std::chrono::system_clock::now() },
                { LogType::default_, "a later default entry", std::chrono::system_clock::now() } });
        seen = capture.entries();
    });
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(text.find("debug entry"), std::string::npos) << text;
    EXPECT_EQ(text.find("<Debug>"), std::string::npos) << text;
    for (const char* shown : { "<Info> an info entry", "<Error> an error entry", "<Default> a later default entry" })
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " missing from:\n" << text;
}
