/*
 * Tests system-facing helpers against fixed inputs: date and number formatting in a fixed locale
 * and zone, parsing of os-release and cpuinfo text, processor counts that honour the calling
 * thread's affinity set, and splitting of desktop-entry Exec lines into arguments without a shell.
 * Desktop entries are read within a line bound and an entry bound, and refusals are logged under a
 * held pacing clock, so the one-line-a-second rate can be stepped by hand. The last test points
 * XDG_DATA_HOME, XDG_DATA_DIRS and XDG_RUNTIME_DIR at a test folder before any lookup, then finds,
 * launches and lock-checks an application written there.
 */
#include "Platform/Foundation/DateFormatter.hpp"
#include "Platform/Foundation/Detail/SystemFactsParsing.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Foundation/ProcessInfo.hpp"
#include "Platform/Foundation/Workspace.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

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
    // With the time style none, only the date is written.
    DateFormatter longDate(DateFormatter::Style::long_, DateFormatter::Style::none, "en_US", "UTC");
    EXPECT_EQ(longDate.string(date), "November 14, 2023");
    DateFormatter berlin(DateFormatter::Style::none, DateFormatter::Style::short_, "de_DE", "Europe/Berlin");
    // Berlin is one hour ahead of UTC in November, so 22:13 UTC reads as 23:13.
    EXPECT_EQ(berlin.string(date), "23:13");
    DateFormatter pattern("yyyy-MM-dd'T'HH:mm:ss.SSSSSSS'Z'", "en_US_POSIX", "UTC");
    EXPECT_EQ(pattern.string(date), "2023-11-14T22:13:20.0000000Z");
    EXPECT_EQ(pattern.date("2023-11-14T22:13:20.0000000Z"), date);
    // The pattern's quoted 'Z' is literal text, so an input carrying an offset does not match.
    EXPECT_FALSE(pattern.date("2023-11-14T22:13:20.0000000+01:00"));
    // Parsing must consume the whole input: text left after the pattern makes it fail.
    EXPECT_FALSE(pattern.date("2023-11-14T22:13:20.0000000Z trailing"));
}

TEST(NumberFormatter, GroupsDigitsPerLocale)
{
    EXPECT_EQ(NumberFormatter("en_US").string(std::int64_t(1234567)), "1,234,567");
    EXPECT_EQ(NumberFormatter("de_DE").string(std::int64_t(1234567)), "1.234.567");
    // A double is rounded to three fraction digits: 1234.56789 becomes 1234.568.
    EXPECT_EQ(NumberFormatter("en_US").string(1234.56789), "1,234.568");
}

TEST(ProcessInfo, ParsesOSReleaseAndCpuinfo)
{
    // The input mixes a comment line, double quotes, single quotes, an unquoted value and
    // backslash-escaped quotes inside double quotes, and each form must come out unquoted.
    auto fields = detail::parseOSRelease("# c\nNAME=\"Debian GNU/Linux\"\nVERSION_ID='12'\nID=debian\n"
                                         "PRETTY_NAME=\"A \\\"quoted\\\" name\"\n");
    EXPECT_EQ(fields["NAME"], "Debian GNU/Linux");
    EXPECT_EQ(fields["VERSION_ID"], "12");
    EXPECT_EQ(fields["ID"], "debian");
    EXPECT_EQ(fields["PRETTY_NAME"], "A \"quoted\" name");
    // The x86 layout names the processor under "model name".
    EXPECT_EQ(detail::processorNameFromCpuinfo("processor\t: 0\nmodel name\t: Intel(R) Xeon(R) CPU\n"),
        "Intel(R) Xeon(R) CPU");
    // Where there is no "model name", as here, the "Model" line answers instead.
    EXPECT_EQ(detail::processorNameFromCpuinfo("processor\t: 0\nBogoMIPS\t: 48.00\nModel\t: Raspberry Pi 4\n"),
        "Raspberry Pi 4");
    // With neither key present, the result is empty rather than an empty string.
    EXPECT_FALSE(detail::processorNameFromCpuinfo("processor\t: 0\n"));
    EXPECT_GT(ProcessInfo::physicalMemory(), 0u);
    EXPECT_GE(ProcessInfo::activeProcessorCount(), 1);
    EXPECT_EQ(ProcessInfo::arguments().size() >= 1, true);
}

// What the calling thread may run on is its own CPU set, not the processors online.
TEST(ProcessInfo, CountsTheProcessorsOfTheCallingThreadsSet)
{
    // The calling thread's set is a subset of the online processors, so it can never count more.
    EXPECT_LE(ProcessInfo::processorsThisThreadMayUse(), ProcessInfo::activeProcessorCount());
    int pinned = 0;
    // The pinning runs on a thread of its own so that the main test thread keeps its full set; pid
    // 0 in sched_setaffinity means the calling thread.
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        // Finds the lowest CPU in the current set, then narrows the set to that one CPU alone.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) {
                CPU_ZERO(&set);
                CPU_SET(cpu, &set);
                break;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        pinned = ProcessInfo::processorsThisThreadMayUse();
    }).join();
    // If an ASSERT in the thread failed, pinned stays 0 and this check fails too.
    EXPECT_EQ(pinned, 1);
}

TEST(Workspace, SplitsExecLinesWithoutAShell)
{
    struct Case {
        const char* exec;
        std::vector<std::string> arguments;
    };
    // Field codes such as %U and %f are dropped, and a quoted path with spaces stays one argument.
    // Backslash escapes inside quotes are undone and %% becomes %, while shell characters such as
    // ';' are plain arguments.
    const Case cases[] = {
        { "/opt/muv/bin/muv %U", { "/opt/muv/bin/muv" } },
        { "\"/opt/My App/run\" --flag %f", { "/opt/My App/run", "--flag" } },
        { "tool \"a \\\"b\\\" \\$HOME\" 100%%", { "tool", "a \"b\" $HOME", "100%" } },
        { "tool ; rm -rf x", { "tool", ";", "rm", "-rf", "x" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Workspace::parseExecLine(c.exec), c.arguments) << c.exec;
    // An unterminated quote refuses the line.
    EXPECT_FALSE(Workspace::parseExecLine("\"unterminated"));
    // A line holding only a field code leaves no program to run, so it is refused.
    EXPECT_FALSE(Workspace::parseExecLine("%U"));
}

TEST(Workspace, ReadsADesktopEntryWithinItsBoundsAndRefusesOnePast)
{
    constexpr auto lineBound = Workspace::maximumDesktopEntryLineBytes;
    constexpr auto entryBound = Workspace::maximumDesktopEntryBytes;
    // name(n) builds a line of n bytes before its newline: "Name=" is 5 bytes, plus n - 5 letters.
    const auto name = [](std::size_t lineBytes) { return "Name=" + std::string(lineBytes - 5, 'n') + "\n"; };
    const auto refusedLine = [](int number, std::size_t bytes) {
        return "its line " + std::to_string(number) + " holds " + std::to_string(bytes) + " bytes, more than the "
            + std::to_string(Workspace::maximumDesktopEntryLineBytes) + " taken from a line";
    };
    struct Case {
        const char* what;
        std::string entry;
        std::optional<std::string> exec;
        std::string refusal; // empty where the entry is read
    };
    // The entry bound cases rest on the 25-byte prefix "[Desktop Entry]\nExec=app\n". With
    // entryBound - 25 newlines the entry is exactly entryBound bytes; one more makes it entryBound
    // + 1. In "blanks and line ends", CRs are dropped, the localized Exec[de] is not taken, and
    // blanks around '=' are trimmed while the value's trailing blank stays.
    const Case cases[] = {
        { "a line at the bound", "[Desktop Entry]\n" + name(lineBound) + "Exec=app\n", "app", "" },
        { "a line past it", "[Desktop Entry]\n" + name(lineBound + 1) + "Exec=app\n", std::nullopt,
            refusedLine(2, lineBound + 1) },
        { "a line past it after the key", "[Desktop Entry]\nExec=app\n" + name(lineBound + 1), std::nullopt,
            refusedLine(3, lineBound + 1) },
        { "no newline, at the bound", std::string(lineBound, 'x'), std::nullopt, "" },
        { "no newline, past it", std::string(lineBound + 1, 'x'), std::nullopt, refusedLine(1, lineBound + 1) },
        { "an entry at the bound", "[Desktop Entry]\nExec=app\n" + std::string(entryBound - 25, '\n'), "app", "" },
        { "an entry past it", "[Desktop Entry]\nExec=app\n" + std::string(entryBound - 24, '\n'), std::nullopt,
            "it holds " + std::to_string(entryBound + 1) + " bytes, more than the " + std::to_string(entryBound)
                + " taken from an entry" },
        { "blanks and line ends", "[Desktop Entry]\r\nExec[de]=nein\r\nExec =  app --x \r\n", "app --x ", "" },
        { "another group's key", "[Desktop Entry]\nName=A\n[Desktop Action new]\nExec=other\n", std::nullopt, "" },
    };
    TestFolder folder;
    // The held pacing backend replaces the real clock, so logging only moves when the test
    // advances it or fires it.
    test::ScopedBackend pacing(std::make_shared<test::HeldPacing>());
    // Far past any clock a log of the process wrote under before.
    pacing->advance(std::chrono::hours(24 * 365 * 100));
    LogCapture log;
    for (const auto& c : cases) {
        const auto path = folder.write("entry.desktop", c.entry);
        // Each case starts a second later, so its refusal is logged at once rather than held back
        // by the previous case's line.
        pacing->advance(std::chrono::seconds(1));
        log.clear();
        if (c.refusal.empty()) {
            EXPECT_EQ(Workspace::desktopEntryValue(path, "Exec"), c.exec) << c.what;
            // An entry that is read, even one without the key, logs nothing.
            EXPECT_TRUE(log.entries().empty()) << c.what;
            continue;
        }
        // The thrown error's description and the logged line are the same text.
        const auto line = "Could not read the desktop entry " + path + ": " + c.refusal;
        try {
            Workspace::desktopEntryValue(path, "Exec");
            ADD_FAILURE() << c.what << " was read";
        } catch (const Error& error) {
            EXPECT_EQ(error.localizedDescription(), line) << c.what;
        }
        ASSERT_EQ(log.entries().size(), 1u) << c.what;
        EXPECT_EQ(log.entries()[0].message, line);
        EXPECT_EQ(log.entries()[0].type, LogType::error);
    }
    // Asked for again and again, a refused entry is logged once a second.
    const auto refused = folder.write("refused.desktop", cases[1].entry);
    log.clear();
    // All three refusals fall within one second: the first is logged and the other two are held.
    for (int time = 0; time < 3; ++time)
        EXPECT_THROW(Workspace::desktopEntryValue(refused, "Exec"), Error);
    EXPECT_EQ(log.entries().size(), 1u);
    pacing->advance(std::chrono::seconds(1));
    // A second later, firing the pacing writes one summary line that counts the two held refusals.
    pacing->fire();
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_NE(log.entries()[1].message.find("(2 like it since the last such line)"), std::string::npos);
    // Launching such an entry fails with the same error.
    EXPECT_THROW(
        Workspace::openApplication(Url::fileURLWithPath(refused, false), {}), Error);
}

TEST(Workspace, FindsLaunchesAndSeesRunningApplications)
{
    TestFolder folder;
    ScopedEnvironment data("XDG_DATA_HOME", folder / "data");
    ScopedEnvironment dirs("XDG_DATA_DIRS", folder / "system");
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.path().string());
    auto output = folder / "referrer.txt";
    // The script writes to "$1.tmp" and then renames it, so the file appears only once it is whole
    // and the existence check below never reads a partial line.
    auto script
        = folder.write("bin/app", "#!/bin/sh\nprintf '%s' \"$referrer\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    folder.write("data/applications/com.example.app.desktop",
        "[Desktop Entry]\nType=Application\nName=App\nExec=" + script + " " + output + " %U\n");
    // A second entry of the same id in the system folder, which comes after the data-home one in
    // the list.
    folder.write("system/applications/com.example.app.desktop", "[Desktop Entry]\nExec=/bin/false\n");

    auto urls = Workspace::urlsForApplications("com.example.app");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(Workspace::urlForApplication("com.example.app"), urls[0]);
    EXPECT_FALSE(Workspace::urlForApplication("com.example.missing"));
    // An id that walks out of the applications folder is not resolved.
    EXPECT_FALSE(Workspace::urlForApplication("../data/applications/com.example.app"));

    Workspace::OpenConfiguration configuration;
    // The launched program's environment gains this variable, which the script writes out.
    configuration.environment["referrer"] = "com.example.panel";
    // No URLs are passed, so %U expands to nothing and the script's only argument is the output
    // path.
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
        // A second acquire fails while the first lock is held; the lock is released when its scope
        // ends.
        EXPECT_FALSE(ApplicationLock::acquire("com.example.app"));
    }
    EXPECT_FALSE(Workspace::isRunning("com.example.app"));
}
