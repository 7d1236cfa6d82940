#include "Platform/Foundation/DateFormatter.hpp"
#include "Platform/Foundation/Detail/SystemFactsParsing.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/ProcessInfo.hpp"
#include "Platform/Foundation/Workspace.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include "Platform/Testing/TestFolder.hpp"
using namespace platform::test;

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>

#include <thread>

using namespace platform;

TEST(DateFormatter, FormatsAndParsesInAFixedLocaleAndZone)
{
    Date date = Date::fromUnix(1700000000); // 2023-11-14 22:13:20 UTC
    DateFormatter longDate(DateFormatter::Style::long_, DateFormatter::Style::none, "en_US", "UTC");
    EXPECT_EQ(longDate.string(date), "November 14, 2023");
    DateFormatter berlin(DateFormatter::Style::none, DateFormatter::Style::short_, "de_DE", "Europe/Berlin");
    EXPECT_EQ(berlin.string(date), "23:13");
    DateFormatter pattern("yyyy-MM-dd'T'HH:mm:ss.SSSSSSS'Z'", "en_US_POSIX", "UTC");
    EXPECT_EQ(pattern.string(date), "2023-11-14T22:13:20.0000000Z");
    EXPECT_EQ(pattern.date("2023-11-14T22:13:20.0000000Z"), date);
    EXPECT_FALSE(pattern.date("2023-11-14T22:13:20.0000000+01:00"));
    EXPECT_FALSE(pattern.date("2023-11-14T22:13:20.0000000Z trailing"));
}

TEST(NumberFormatter, GroupsDigitsPerLocale)
{
    EXPECT_EQ(NumberFormatter("en_US").string(std::int64_t(1234567)), "1,234,567");
    EXPECT_EQ(NumberFormatter("de_DE").string(std::int64_t(1234567)), "1.234.567");
    EXPECT_EQ(NumberFormatter("en_US").string(1234.56789), "1,234.568");
}

TEST(ProcessInfo, ParsesOSReleaseAndCpuinfo)
{
    auto fields = detail::parseOSRelease("# c\nNAME=\"Debian GNU/Linux\"\nVERSION_ID='12'\nID=debian\n"
                                         "PRETTY_NAME=\"A \\\"quoted\\\" name\"\n");
    EXPECT_EQ(fields["NAME"], "Debian GNU/Linux");
    EXPECT_EQ(fields["VERSION_ID"], "12");
    EXPECT_EQ(fields["ID"], "debian");
    EXPECT_EQ(fields["PRETTY_NAME"], "A \"quoted\" name");
    EXPECT_EQ(detail::processorNameFromCpuinfo("processor\t: 0\nmodel name\t: Intel(R) Xeon(R) CPU\n"),
        "Intel(R) Xeon(R) CPU");
    EXPECT_EQ(detail::processorNameFromCpuinfo("processor\t: 0\nBogoMIPS\t: 48.00\nModel\t: Raspberry Pi 4\n"),
        "Raspberry Pi 4");
    EXPECT_FALSE(detail::processorNameFromCpuinfo("processor\t: 0\n"));
    EXPECT_GT(ProcessInfo::physicalMemory(), 0u);
    EXPECT_GE(ProcessInfo::activeProcessorCount(), 1);
    EXPECT_EQ(ProcessInfo::arguments().size() >= 1, true);
}

// What the calling thread may run on is its own CPU set, not the processors online.
TEST(ProcessInfo, CountsTheProcessorsOfTheCallingThreadsSet)
{
    EXPECT_LE(ProcessInfo::processorsThisThreadMayUse(), ProcessInfo::activeProcessorCount());
    int pinned = 0;
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) {
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                break;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        pinned = ProcessInfo::processorsThisThreadMayUse();
    }).join();
    EXPECT_EQ(pinned, 1);
}

TEST(Workspace, SplitsExecLinesWithoutAShell)
{
    struct Case {
        const char* exec;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        { "/opt/muv/bin/muv %U", { "/opt/muv/bin/muv" } },
        { "\"/opt/My App/run\" --flag %f", { "/opt/My App/run", "--flag" } },
        { "tool \"a \\\"b\\\" \\$HOME\" 100%%", { "tool", "a \"b\" $HOME", "100%" } },
        { "tool ; rm -rf x", { "tool", ";", "rm", "-rf", "x" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Workspace::parseExecLine(c.exec), c.arguments) << c.exec;
    EXPECT_FALSE(Workspace::parseExecLine("\"unterminated"));
    EXPECT_FALSE(Workspace::parseExecLine("%U"));
}

TEST(Workspace, FindsLaunchesAndSeesRunningApplications)
{
    TestFolder folder;
    ScopedEnvironment data("XDG_DATA_HOME", folder / "data");
    ScopedEnvironment dirs("XDG_DATA_DIRS", folder / "system");
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.path().string());
    auto output = folder / "referrer.txt";
    auto script
        = folder.write("bin/app", "#!/bin/sh\nprintf '%s' \"$referrer\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    folder.write("data/applications/com.example.app.desktop",
        "[Desktop Entry]\nType=Application\nName=App\nExec=" + script + " " + output + " %U\n");
    folder.write("system/applications/com.example.app.desktop", "[Desktop Entry]\nExec=/bin/false\n");

    auto urls = Workspace::urlsForApplications("com.example.app");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(Workspace::urlForApplication("com.example.app"), urls[0]);
    EXPECT_FALSE(Workspace::urlForApplication("com.example.missing"));
    EXPECT_FALSE(Workspace::urlForApplication("../data/applications/com.example.app"));

    Workspace::OpenConfiguration configuration;
    configuration.environment["referrer"] = "com.example.panel";
    Workspace::openApplication(urls[0], configuration);
    ASSERT_TRUE(platform::test::spinMainLoopUntil([&] { return std::filesystem::exists(output); }, 10));
    std::ifstream stream(output);
    std::string text;
    std::getline(stream, text);
    EXPECT_EQ(text, "com.example.panel");

    EXPECT_FALSE(Workspace::isRunning("com.example.app"));
    {
        auto lock = ApplicationLock::acquire("com.example.app");
        ASSERT_TRUE(lock);
        EXPECT_TRUE(Workspace::isRunning("com.example.app"));
        EXPECT_FALSE(ApplicationLock::acquire("com.example.app"));
    }
    EXPECT_FALSE(Workspace::isRunning("com.example.app"));
}
