/*
 * Tests ProcessHandler, which runs an executable with arguments at a quality-of-service class and
 * returns its output. run returns standard output, a line feed, standard error and another line
 * feed. A stream that is not valid UTF-8 contributes neither its text nor its line feed. The tests
 * cover several things: arguments passed without a shell, large output on both streams without a
 * stall, a launch failure reported as a POSIX error, cancel before and during a run, the mapping
 * from class to process class and child nice value, and a replaced process. Most cases run /bin/sh
 * -c through the shell helper.
 */
#include "QRVKUtils/Definitions/ProcessHandler.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <future>
#include <sys/resource.h>

using namespace QRVKUtils;
using platform::QoSClass;

namespace {

// The script runs through /bin/sh -c, so cases can use redirection and exit. The default_ class
// leaves the child's nice value equal to the parent's.
std::unique_ptr<ProcessHandler> shell(const std::string& script, QoSClass qos = QoSClass::default_)
{
    return std::make_unique<ProcessHandler>(
        platform::Url::fileURLWithPath("/bin/sh"), std::vector<std::string> { "-c", script }, qos);
}

} // namespace

TEST(ProcessHandler, ReturnsStandardOutputThenStandardErrorEachClosedByALineFeed)
{
    struct Case {
        std::string script;
        std::string expected;
        int status;
    };
    // Example: printf 'line\n' writes "line\n", the handler adds "\n", then standard error is
    // empty and gets its own "\n", giving "line\n\n\n".
    const Case cases[] = {
        { "printf 'out'", "out\n\n", 0 },
        { "printf 'line\\n'", "line\n\n\n", 0 },
        { "printf 'err' >&2", "\nerr\n", 0 },
        { "printf 'err' >&2; printf 'out'", "out\nerr\n", 0 },
        { "true", "\n\n", 0 },
        { "printf 'failed'; exit 1", "failed\n\n", 1 },
        // Bytes that are not UTF-8 drop that stream's text and its line feed.
        { "printf '\\377\\376'; printf 'err' >&2", "err\n", 0 },
        { "printf 'ok'; printf '\\300' >&2", "ok\n", 0 },
    };
    for (const auto& test : cases) {
        auto handler = shell(test.script);
        EXPECT_EQ(handler->run(), test.expected) << test.script;
        EXPECT_EQ(handler->terminationStatus(), test.status) << test.script;
    }
}

TEST(ProcessHandler, ArgumentsReachTheToolVerbatimWithoutAShell)
{
    ProcessHandler handler(platform::Url::fileURLWithPath("/usr/bin/printf"),
        { "%s|", "a b", "$(echo no)", "*", "'quoted'; rm -rf x" }, QoSClass::default_);
    // The shell metacharacters arrive unexpanded because printf is started directly. The closing
    // "\n\n" is the line feed after standard output plus the empty standard error and its line
    // feed.
    EXPECT_EQ(handler.run(), "a b|$(echo no)|*|'quoted'; rm -rf x|\n\n");
}

TEST(ProcessHandler, SeveralMegabytesOnBothStreamsArriveInFull)
{
    // Standard error is written first: a runner that read standard output to its end first
    // would leave the tool blocked on a full error pipe for ever. awk writes both streams itself,
    // so cancelling it on a stall closes both pipes.
    auto handler = std::make_unique<ProcessHandler>(platform::Url::fileURLWithPath("/usr/bin/awk"),
        std::vector<std::string> {
            "BEGIN { e = sprintf(\"%1000s\", \"\"); o = e; gsub(/ /, \"e\", e); "
            "gsub(/ /, \"o\", o); for (i = 0; i < 3000; i++) printf \"%s\", e > \"/dev/stderr\"; "
            "for (i = 0; i < 4000; i++) printf \"%s\", o }" },
        QoSClass::default_);
    // run happens on another thread so a stall shows up as the 30-second wait expiring instead of
    // a hung test.
    auto result = std::async(std::launch::async, [&] { return handler->run(); });
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Cancelling ends the tool, so the awaited run returns before the test fails and the
        // handler goes out of scope.
        handler->cancel();
        result.wait();
        FAIL() << "the run stalled";
    }
    auto text = result.get();
    // 4000 strings of 1000 'o' make 4,000,000 bytes, then a line feed, then 3000 × 1000 'e' bytes
    // and the last line feed: 7,000,002 bytes in all.
    ASSERT_EQ(text.size(), 4000000u + 1 + 3000000u + 1);
    EXPECT_EQ(text.find_first_not_of('o'), 4000000u);
    EXPECT_EQ(text[4000000], '\n');
    // The 'e' run starts at index 4,000,001, so it ends at 7,000,001, where the closing line feed
    // sits.
    EXPECT_EQ(text.find_first_not_of('e', 4000001), 7000001u);
    EXPECT_EQ(text.back(), '\n');
}

TEST(ProcessHandler, AMissingExecutableFailsWithThePlatformErrorAndReadsNothing)
{
    ProcessHandler handler(platform::Url::fileURLWithPath("/nonexistent/tool"), {}, QoSClass::default_);
    try {
        handler.run();
        FAIL() << "a missing executable must fail";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.domain(), platform::NSPOSIXErrorDomain);
        EXPECT_EQ(error.code(), ENOENT);
    }
    // No termination status is recorded when the launch fails, and the process is not left
    // running.
    EXPECT_FALSE(handler.terminationStatus());
    EXPECT_FALSE(handler.process()->isRunning());
}

TEST(ProcessHandler, CancelBeforeRunOnlyLogs)
{
    platform::test::LogCapture capture;
    auto handler = shell("true");
    // Cancelling a process that never started only logs one "Process isn't running" entry, and the
    // later run is unaffected.
    handler->cancel();
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_NE(capture.entries()[0].message.find("Process isn't running"), std::string::npos);
    EXPECT_EQ(handler->run(), "\n\n") << "a logged cancel changes nothing";
}

TEST(ProcessHandler, CancelFromAnotherThreadEndsARunningTool)
{
    // exec makes sleep the very process the handler started, so the cancel's signal ends the
    // sleeping tool itself.
    auto handler = shell("exec sleep 30");
    auto result = std::async(std::launch::async, [&] { return handler->run(); });
    // Cancel is sent only once the process reports running, since an earlier cancel would take the
    // log-only path tested above.
    ASSERT_TRUE(platform::test::spinMainLoopUntil([&] { return handler->process()->isRunning(); }));
    platform::test::LogCapture capture;
    handler->cancel();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), "\n\n");
    // A status equal to SIGTERM shows the tool ended by that signal. The empty capture shows that
    // a cancel which lands on a running tool logs nothing.
    EXPECT_EQ(handler->terminationStatus(), SIGTERM);
    EXPECT_TRUE(capture.entries().empty());
}

TEST(ProcessHandler, QualityOfServiceSetsTheProcessClassAndTheChildsNiceValue)
{
    using Q = platform::Process::QualityOfService;
    struct Case {
        QoSClass qos;
        Q processClass;
        int rawValue;
        int nice;
    };
    // unspecified falls back to the default class with raw value -1. Only background and utility
    // raise the child's nice value, to 19 and 10.
    const Case cases[] = {
        { QoSClass::background, Q::background, 9, 19 },
        { QoSClass::utility, Q::utility, 17, 10 },
        { QoSClass::default_, Q::default_, -1, 0 },
        { QoSClass::userInitiated, Q::userInitiated, 25, 0 },
        { QoSClass::userInteractive, Q::userInteractive, 33, 0 },
        { QoSClass::unspecified, Q::default_, -1, 0 },
    };
    // getpriority can legitimately return -1, so errno is cleared before the call, as the usual
    // convention for telling an error apart requires.
    errno = 0;
    int parentNice = ::getpriority(PRIO_PROCESS, 0);
    for (const auto& test : cases) {
        // Field 19 of /proc/<pid>/stat is the nice value of the shell itself, found through $$.
        auto handler = shell("cut -d ' ' -f 19 /proc/$$/stat", test.qos);
        EXPECT_EQ(handler->process()->qualityOfService(), test.processClass);
        EXPECT_EQ(static_cast<int>(handler->process()->qualityOfService()), test.rawValue);
        // The child gets the higher of the parent's and the class's nice value, capped at 19. With
        // a parent at 5, utility gives 10; with a parent at 12, utility gives 12.
        int expectedNice = std::min(19, std::max(parentNice, test.nice == 0 ? parentNice : test.nice));
        // Exact however quickly the child reads it: it starts at that priority.
        EXPECT_EQ(handler->run(), std::to_string(expectedNice) + "\n\n\n") << static_cast<int>(test.qos);
        EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), parentNice) << "the calling thread keeps its own priority";
    }
}

TEST(ProcessHandler, AReplacedProcessRunsWithItsOwnExecutableAndStreams)
{
    auto handler = shell("printf 'first'");
    auto replacement = std::make_shared<platform::Process>();
    replacement->setExecutableURL(platform::Url::fileURLWithPath("/usr/bin/printf"));
    replacement->setArguments({ "second" });
    replacement->setStandardOutput(std::make_shared<platform::Pipe>());
    // run uses the replacement's executable, arguments and output pipe instead of the shell
    // script. It still closes each stream with a line feed although no standard error pipe was
    // set.
    handler->setProcess(replacement);
    EXPECT_EQ(handler->run(), "second\n\n");
}
