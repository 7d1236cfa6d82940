#include "MainApplicationStandIn/MainLoopStop.hpp"

#include "AllocationFailure.hpp"

#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Testing/Flag.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace MainApplicationStandIn;

namespace {

// In a child: the main loop runs while another thread, out of memory, asks it to stop sixteen times,
// so that one of them needs a new block of the loop's queue wherever its last one ends.
int stopShortOfMemory()
{
    platform::test::Flag running;
    platform::RunLoop::main().perform([&] { running.set(); });
    std::thread stops([&] {
        if (!running.wait())
            return;
        allocationsLeft() = 0;
        for (int i = 0; i < 16; ++i)
            stopMainRunLoop();
        allocationsLeft() = -1;
    });
    platform::RunLoop::main().run();
    stops.join();
    std::fprintf(stderr, "stopped\n");
    return 0;
}

} // namespace

// A stop signal taken short of memory still stops the main loop, from the signal's thread where the
// stop cannot be posted. Before, the post threw there and ended the process.
TEST(MainLoopStopDeathTest, AStopShortOfMemoryStopsTheMainLoop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(stopShortOfMemory()), ::testing::ExitedWithCode(0), "stopped");
}
