#include "Platform/ProExtension/StopSignals.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Testing/Flag.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/NoNewThreads.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace platform;
using platform::test::Flag;

namespace {

// The child's part: the process is stopped by its signals as the extension is; from a moment on it can
// start no thread; a deadline falls due while the deadline threads' leader works, so that the standby
// taking the lead asks for another; then the process is sent SIGTERM.
[[noreturn]] void goOnWithoutNewThreadsUntilStopped()
{
    test::LogCapture log;
    stopOnTerminationSignals([] { RunLoop::main().stop(); });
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
