#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"
#include "Platform/Testing/MainLoop.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

namespace {

class RunLoopDriverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(qt::ensureApplication()); }
};

TEST_F(RunLoopDriverTest, InstallsItselfWithTheApplicationObject)
{
    EXPECT_NE(RunLoop::main().driver(), nullptr);
    EXPECT_TRUE(qt::isWidgetApplication());
}

TEST_F(RunLoopDriverTest, MainQueueWorkFromAnotherThreadRuns)
{
    std::atomic<bool> ran = false;
    std::thread worker([&] { DispatchQueue::main()->async([&] { ran = isMainThread(); }); });
    worker.join();
    EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return ran.load(); }));
}

// Menus and modal dialogs run Qt loops of their own; main-queue work and run-loop timers must still
// run inside them.
TEST_F(RunLoopDriverTest, TimersAndMainQueueRunInsideANestedQtLoop)
{
    QEventLoop nested;
    int ticks = 0;
    bool blockRan = false;
    auto timer = RunLoopTimer::scheduledTimer(0.01, true, [&](RunLoopTimer& t) {
        if (++ticks == 3) {
            t.invalidate();
            nested.quit();
        }
    });
    std::thread worker([&] { DispatchQueue::main()->async([&] { blockRan = true; }); });
    // A guard against a hang: the nested loop gives up after half a minute.
    QTimer::singleShot(30000, &nested, [&] { nested.exit(1); });
    EXPECT_EQ(nested.exec(), 0);
    timer->invalidate(); // when the guard ended the loop: the block must not outlive `nested`
    worker.join();
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return blockRan; }));
}

// A block that runs a loop of the toolkit's own (a drag, a menu) lets the blocks queued behind it
// run there, though nothing queues more work meanwhile: a window's redraw asked before the drag
// began is one of them.
TEST_F(RunLoopDriverTest, BlocksQueuedBehindANestedQtLoopRunInsideIt)
{
    QEventLoop nested;
    bool behindRan = false;
    DispatchQueue::main()->async([&] {
        // A guard against a hang: the nested loop gives up after ten seconds.
        QTimer::singleShot(10000, &nested, [&] { nested.exit(1); });
        EXPECT_EQ(nested.exec(), 0) << "the block queued behind never ran inside the nested loop";
    });
    DispatchQueue::main()->async([&] {
        behindRan = true;
        nested.quit();
    });
    EXPECT_TRUE(platform::test::spinMainLoopUntil([&] { return behindRan; }));
}

TEST_F(RunLoopDriverTest, RunUntilReturnsOnceTheConditionHolds)
{
    bool done = false;
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + 0.02, [&] { done = true; });
    auto started = DispatchTime::now();
    // Well before the time-out, which a loop that missed the condition would wait out; a loaded
    // machine may hold the process back for seconds.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 60));
    EXPECT_LT((DispatchTime::now().uptime - started.uptime), std::chrono::seconds(30));
}

// A spin whose time is up before its first look (a thread held back on a loaded machine) still
// handles what came in: the main queue's work and the toolkit's own queued events.
TEST_F(RunLoopDriverTest, ASpinWithNoTimeLeftStillHandlesWhatCameIn)
{
    bool block = false;
    bool event = false;
    DispatchQueue::main()->async([&] { block = true; });
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&] { event = true; }, Qt::QueuedConnection);
    RunLoop::main().runFor(0);
    EXPECT_TRUE(block);
    EXPECT_TRUE(event);
}

TEST_F(RunLoopDriverTest, StopEndsRun)
{
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + 0.02, [] { RunLoop::main().stop(); });
    RunLoop::main().run();
    SUCCEED();
}

} // namespace
