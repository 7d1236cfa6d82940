#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchGroup.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Testing/FinishTestProgram.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <thread>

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

// Each case starts queue workers: the threadsafe style runs it in a fresh run of the program rather
// than in a fork of this threaded one.
class BackgroundWorkDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Where a block runs: on a worker of a global queue, on a deadline's thread, or in place of a worker on
// a thread of its own, as a link's IO thread runs a frame.
enum class Start { globalQueue, deadlineOnSerialQueue, inPlaceOnThreadOfItsOwn };

const char* label(Start start)
{
    switch (start) {
    case Start::globalQueue:
        return "com.apple.root.default-qos";
    case Start::deadlineOnSerialQueue:
        return "test.finish";
    case Start::inPlaceOnThreadOfItsOwn:
        return "test.in-place";
    }
    return "";
}

// Starts `block` as `start` says, on a queue labelled label(start), and returns once it runs.
void startRunning(Start start, std::function<void()> block)
{
    auto started = std::make_shared<std::latch>(1);
    auto run = [started, block = std::move(block)] {
        started->count_down();
        block();
    };
    switch (start) {
    case Start::globalQueue:
        DispatchQueue::global(QoSClass::default_)->async(std::move(run));
        break;
    case Start::deadlineOnSerialQueue:
        DispatchQueue::make(label(start))->asyncAfter(DispatchTime::now() + 0.01, std::move(run));
        break;
    case Start::inPlaceOnThreadOfItsOwn:
        std::thread([queue = DispatchQueue::make(label(start)), run = std::move(run)]() mutable {
            if (!queue->runHereIfIdle(run))
                std::fputs("an idle queue did not run the block in place\n", stderr);
        }).detach();
        break;
    }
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

TEST_F(BackgroundWorkDeathTest, BlocksRunningAtTheEndReturnBeforeStaticObjectsAreDestroyed)
{
    for (auto start : { Start::globalQueue, Start::deadlineOnSerialQueue, Start::inPlaceOnThreadOfItsOwn }) {
        SCOPED_TRACE(label(start));
        EXPECT_EXIT(endWhileABlockRuns(start), ::testing::ExitedWithCode(0),
            "queued block ran\nrunning block returned\nfinished\nstatic objects destroyed\n");
    }
}

// Stands out in a stack.
[[gnu::noinline]] void hangForever()
{
    for (;;)
        pause();
}

// The program that people run ends at once, logging what still ran. What must not wait for a deadline
// is done first all the same; what needs the queues at rest is not.
TEST_F(BackgroundWorkDeathTest, ABlockThatNeverReturnsEndsTheProcessWithItsStaticObjectsLeftAlone)
{
    for (auto start : { Start::globalQueue, Start::deadlineOnSerialQueue, Start::inPlaceOnThreadOfItsOwn }) {
        SCOPED_TRACE(label(start));
        EXPECT_EXIT(
            {
                witnessStaticDestruction();
                onFinishBackgroundWork([] { std::fputs("handler at rest ran\n", stderr); });
                onFinishBackgroundWorkBegins([](auto) { std::fputs("first handler ran\n", stderr); });
                onFinishBackgroundWorkBegins([](auto) { std::fputs("second handler ran\n", stderr); });
                startRunning(start, hangForever);
                finishBackgroundWork(3, std::chrono::milliseconds(50));
                std::exit(0);
            },
            ::testing::ExitedWithCode(3),
            ::testing::AllOf(::testing::HasSubstr("first handler ran\nsecond handler ran\n"),
                ::testing::ContainsRegex(std::string("background work still running at exit: ") + label(start)
                    + " \\(thread [0-9]+\\); the process ends"),
                ::testing::Not(::testing::HasSubstr("handler at rest ran")),
                ::testing::Not(::testing::HasSubstr("static objects destroyed"))));
    }
}

// A test program whose tests passed fails instead, with the stuck thread's stack: a reply handler
// stuck in place on a link's thread too.
TEST_F(BackgroundWorkDeathTest, ATestProgramWithABlockThatNeverReturnsFailsWithItsStack)
{
    for (auto start : { Start::globalQueue, Start::inPlaceOnThreadOfItsOwn }) {
        SCOPED_TRACE(label(start));
        EXPECT_EXIT(
            {
                startRunning(start, hangForever);
                test::finishTestProgram(0, std::chrono::milliseconds(50));
                std::exit(0);
            },
            ::testing::ExitedWithCode(1),
            ::testing::AllOf(::testing::HasSubstr("FAILED: background work still running"),
                ::testing::ContainsRegex(std::string("still running: ") + label(start) + ", thread [0-9]+\n"),
                ::testing::HasSubstr("hangForever"), ::testing::Not(::testing::HasSubstr("no stack"))));
    }
}

namespace {

// The program finishes while a block of `queue` runs with another queued behind it, on the same
// queue and on a global queue; the running block returns once the finish has begun.
void finishWithBlocksQueuedOn(std::shared_ptr<DispatchQueue> queue)
{
    auto started = std::make_shared<std::latch>(1);
    queue->async([started] {
        started->count_down();
        while (!detail::finishingWorkers())
            std::this_thread::yield();
        std::fputs("running block returned\n", stderr);
    });
    started->wait();
    queue->async([] { std::fputs("queued block ran\n", stderr); });
    finishBackgroundWork(0);
    std::fputs("finished\n", stderr);
    std::_Exit(0);
}

} // namespace

TEST_F(BackgroundWorkDeathTest, BlocksThatSkipTheEndAreDroppedWhenNotStarted)
{
    using Attributes = DispatchQueue::Attributes;
    struct Case {
        Attributes attributes;
        ShutdownBehavior shutdown;
        const char* output;
    };
    // One queue: a concurrent one would start the second block at once.
    for (auto [attributes, shutdown, output] : {
             Case { Attributes::serial, ShutdownBehavior::skipOnShutdown, "running block returned\nfinished\n" },
             Case { Attributes::serial, ShutdownBehavior::blockShutdown,
                 "running block returned\nqueued block ran\nfinished\n" },
         }) {
        SCOPED_TRACE(shutdown == ShutdownBehavior::skipOnShutdown ? "skipping" : "blocking");
        EXPECT_EXIT(finishWithBlocksQueuedOn(
                        DispatchQueue::make("test.shutdown", DispatchQoS::default_(), attributes, nullptr, shutdown)),
            ::testing::ExitedWithCode(0), ::testing::MatchesRegex(output));
    }
}

namespace {

// Offers a block to `queue` in place, then in place with a copy, once the finish has begun, from a block
// that keeps the finish waiting; says whether each ran.
void offerInPlaceOnceFinishing(const std::shared_ptr<DispatchQueue>& queue)
{
    DispatchQueue::global(QoSClass::default_)->async([queue] {
        while (!detail::finishingWorkers())
            std::this_thread::yield();
        bool ran = false;
        auto block = [&ran] { ran = true; };
        const bool answered = queue->runHereIfIdle(block);
        std::fprintf(stderr, "in place: answered %d, ran %d\n", int(answered), int(ran));
        queue->asyncRunningHereIfIdle([] { std::fputs("offered block ran\n", stderr); });
    });
    finishBackgroundWork(0);
    std::fputs("finished\n", stderr);
    std::_Exit(0);
}

} // namespace

// A block offered in place follows its queue's rules at the end as a posted one does.
TEST_F(BackgroundWorkDeathTest, BlocksOfferedInPlaceOnceTheFinishHasBegunFollowTheirQueuesShutdownBehavior)
{
    for (auto [shutdown, output] :
        {
            std::pair { ShutdownBehavior::skipOnShutdown, "in place: answered 0, ran 0\nfinished\n" },
            std::pair { ShutdownBehavior::blockShutdown, "in place: answered 1, ran 1\noffered block ran\nfinished\n" },
        }) {
        SCOPED_TRACE(shutdown == ShutdownBehavior::skipOnShutdown ? "skipping" : "blocking");
        EXPECT_EXIT(offerInPlaceOnceFinishing(DispatchQueue::make("test.in-place", DispatchQoS::default_(),
                        DispatchQueue::Attributes::serial, nullptr, shutdown)),
            ::testing::ExitedWithCode(0), ::testing::MatchesRegex(output));
    }
}
