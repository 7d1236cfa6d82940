#include "Platform/ProExtension/StopSignals.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Testing/ChildProcess.hpp"
#include "Platform/Testing/Flag.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/NoNewThreads.hpp"
#include "Platform/XPC/MachXPCHost.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>

using namespace platform;
using namespace std::chrono_literals;
using platform::test::Flag;

namespace {

constexpr const char* heldHostVariable = "STOP_SIGNALS_HELD_HOST";

// The child's part: the process is stopped by its signals as the extension is; from a moment on it can
// start no thread; a deadline falls due while the deadline threads' leader works, so that the standby
// taking the lead asks for another; then the process is sent SIGTERM.
[[noreturn]] void goOnWithoutNewThreadsUntilStopped()
{
    test::LogCapture log;
    stopOnTerminationSignals([] { RunLoop::main().stop(); }, 0);
    DispatchQueue::main()->async([] {
        // The deadline threads and a worker, as a running program has them.
        auto warm = std::make_shared<Flag>();
        detail::scheduleTimed(
            DispatchTime::now(), [warm] { DispatchQueue::global()->async([warm] { warm->set(); }); });
        if (!warm->wait() || !test::refuseNewThreads())
            std::_Exit(2);
        auto second = std::make_shared<Flag>();
        // Straight on the deadline threads: a queue's asyncAfter whose deadline has passed by the time it
        // looks (a loaded machine) posts to a worker instead.
        detail::scheduleTimed(DispatchTime::now(), [second] { second->wait(); });
        detail::scheduleTimed(DispatchTime::now(), [second] { second->set(); });
        std::fprintf(stderr, "the next deadline %s\n", second->wait() ? "ran" : "did not run");
        ::raise(SIGTERM);
    });
    RunLoop::main().run();
    finishBackgroundWork(0);
    std::fprintf(
        stderr, "ended, %zu line(s) told\n", log.count("Could not start a thread for a thread of the dispatch timers"));
    std::_Exit(0);
}

} // namespace

// A process that cannot start a thread (at its limit of threads, or short of memory for a stack) goes
// on with those it has, says so, and still ends as it should when asked to.
TEST(StopSignalsDeathTest, AProcessThatCannotStartAThreadGoesOnAndEndsOnSIGTERM)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(goOnWithoutNewThreadsUntilStopped(), ::testing::ExitedWithCode(0),
        "the next deadline ran\n(.|\n)*ended, [1-9] line\\(s\\) told\n");
}

// Started only as the child of the test below: publishes a named host, as the panel does, is stopped by
// its signals, and its main thread is held, as inside a library waiting for a thread that never ran.
TEST(StopSignalsPeer, DISABLED_HoldTheMainThread)
{
    const char* hostName = std::getenv(heldHostVariable);
    if (!hostName)
        GTEST_SKIP();
    stopOnTerminationSignals([] { RunLoop::main().stop(); }, 0);
    // Published once the signals are taken: the test sends its signal when the socket appears.
    auto host = MachXPCHost::initWithName(
        hostName, [](const std::string&, std::shared_ptr<XPCEndpoint>) { return MachXPCHost::Answer::taken(); });
    // Held far longer than the test waits, and no longer should the test not kill it.
    std::promise<void>().get_future().wait_for(120s);
    std::_Exit(1);
}

// Whatever its main thread waits for, a stop signal ends the process soon after, with the status its
// finish gives a stop and its named host's socket removed, saying so.
TEST(StopSignals, AProcessWhoseMainThreadIsHeldEndsSoonAfterSIGTERMItsSocketRemoved)
{
    test::PrivateRuntimeFolder runtime;
    test::TestFolder folder;
    const std::string hostName = "com.muvola.test.StopSignalsHeld";
    const auto socket = MachXPCHost::socketPath(hostName);
    const auto outputPath = (folder.path() / "output.txt").string();
    test::ScopedEnvironment held(heldHostVariable, hostName);
    test::ChildProcess child("/proc/self/exe",
        { "--gtest_filter=StopSignalsPeer.DISABLED_HoldTheMainThread", "--gtest_also_run_disabled_tests",
            "--gtest_brief=1" },
        outputPath);
    auto output = [&] {
        std::ifstream file(outputPath);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return std::filesystem::exists(socket); }, 20)) << output();

    child.sendSignal(SIGTERM);
    const bool ended = test::spinMainLoopUntil(
        [&] { return child.hasExited(); }, std::chrono::duration<double>(stopSignalPatience + 5s).count());

    ASSERT_TRUE(ended) << output();
    EXPECT_TRUE(WIFEXITED(*child.status()) && WEXITSTATUS(*child.status()) == 0) << *child.status() << "\n" << output();
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_NE(output().find("A stop signal's finish did not end the process in time"), std::string::npos) << output();
}
