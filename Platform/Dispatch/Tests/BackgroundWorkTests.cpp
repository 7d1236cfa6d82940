#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchGroup.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>

#include <unistd.h>

using namespace platform;

// Each case ends a process of its own: once finished, the global queues start nothing more.
namespace {

// Says on standard error when the process destroys its static objects, waiting for a queue as a
// watcher's destructor does.
struct DestructionWitness {
    ~DestructionWitness()
    {
        DispatchQueue::make("test.witness")->sync([] { std::fputs("static objects destroyed\n", stderr); });
    }
};

void witnessStaticDestruction()
{
    static DestructionWitness witness;
}

enum class Start { globalQueue, deadlineOnSerialQueue };

// Starts `block` on a worker as `start` says and returns once it runs.
void startRunning(Start start, std::function<void()> block)
{
    auto started = std::make_shared<std::latch>(1);
    auto run = [started, block = std::move(block)] {
        started->count_down();
        block();
    };
    if (start == Start::globalQueue)
        DispatchQueue::global(QoSClass::default_)->async(std::move(run));
    else
        DispatchQueue::make("test.finish")->asyncAfter(DispatchTime::now() + 0.01, std::move(run));
    started->wait();
}

// Runs the rest of the program from `block` started as `start`: the block waits to be let go, then
// queues another block and waits for it; the main thread lets it go, finishes and returns from main.
void endWhileABlockRuns(Start start)
{
    witnessStaticDestruction();
    auto letGo = std::make_shared<std::atomic<bool>>(false);
    startRunning(start, [letGo] {
        while (!*letGo)
            ;
        DispatchGroup group;
        DispatchQueue::global(QoSClass::utility)->async(group, [] { std::fputs("queued block ran\n", stderr); });
        group.wait();
        std::fputs("running block returned\n", stderr);
    });
    *letGo = true;
    finishBackgroundWork(0);
    std::fputs("finished\n", stderr);
    std::exit(0);
}

} // namespace

TEST(BackgroundWorkDeathTest, BlocksRunningAtTheEndReturnBeforeStaticObjectsAreDestroyed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (auto start : { Start::globalQueue, Start::deadlineOnSerialQueue }) {
        SCOPED_TRACE(start == Start::globalQueue ? "global queue" : "deadline");
        EXPECT_EXIT(endWhileABlockRuns(start), ::testing::ExitedWithCode(0),
            "queued block ran\nrunning block returned\nfinished\nstatic objects destroyed\n");
    }
}

TEST(BackgroundWorkDeathTest, ABlockThatNeverReturnsEndsTheProcessWithItsStaticObjectsLeftAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            witnessStaticDestruction();
            startRunning(Start::globalQueue, [] {
                for (;;)
                    pause();
            });
            finishBackgroundWork(3, std::chrono::milliseconds(50));
            std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        ::testing::AllOf(::testing::HasSubstr("background work still running at exit"),
            ::testing::Not(::testing::HasSubstr("static objects destroyed"))));
}
