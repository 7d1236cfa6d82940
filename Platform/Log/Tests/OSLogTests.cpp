#include "Platform/Log/OSLog.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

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
    for (int attempt = 0; attempt < 50 && output.find(marker) == std::string::npos; ++attempt) {
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::array<char, 256> buffer {};
        output.clear();
        while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
            output += buffer.data();
        if (output.find(marker) == std::string::npos)
            usleep(100000);
    }
    EXPECT_NE(output.find(marker), std::string::npos);
}
