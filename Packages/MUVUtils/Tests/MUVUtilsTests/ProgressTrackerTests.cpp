/*
 * Tests two progress helpers: ChunkedProgressActor, which keeps one completed fraction per chunk
 * and reports their mean, and ProgressTracker, which counts steps toward a fixed total. The cases
 * check the arithmetic, that bad indices and negative counts are logged and ignored, what a zero
 * total gives, and that updates from many threads are all kept.
 */
#include "MUVUtils/Utilities/ChunkedProgressActor.hpp"
#include "MUVUtils/Utilities/ProgressTracker.hpp"

#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace MUVUtils;

TEST(ChunkedProgressActor, ReportsTheMeanOfItsChunks)
{
    ChunkedProgressActor actor(4);
    EXPECT_EQ(actor.progressCompleted(), (std::vector<double> { 0, 0, 0, 0 }));
    // Chunks become {0,1,0,0}, so the mean is 1/4 = 0.25; then {0,1,0,0.5} gives 1.5/4 = 0.375,
    // and update returns the new mean each time.
    EXPECT_DOUBLE_EQ(actor.update(1, 1), 0.25);
    EXPECT_DOUBLE_EQ(actor.update(3, 0.5), 0.375);
    EXPECT_DOUBLE_EQ(actor.totalCompleted(), 0.375);
    // With no chunks the mean is 0, not a division of zero by zero.
    EXPECT_DOUBLE_EQ(ChunkedProgressActor(0).totalCompleted(), 0);
}

TEST(ChunkedProgressActor, AnIndexOutsideTheChunksIsLoggedAndIgnored)
{
    platform::test::LogCapture log;
    ChunkedProgressActor actor(2);
    actor.update(0, 1);
    for (std::int64_t index : { -1, 2, 100 }) {
        SCOPED_TRACE(index);
        log.clear();
        // Chunk 0 is full and chunk 1 empty, so the mean stays 1/2 whatever bad index is passed.
        EXPECT_DOUBLE_EQ(actor.update(index, 1), 0.5);
        EXPECT_TRUE(log.contains("chunk index"));
    }
    EXPECT_EQ(actor.progressCompleted(), (std::vector<double> { 1, 0 }));

    log.clear();
    EXPECT_TRUE(ChunkedProgressActor(-3).progressCompleted().empty());
    EXPECT_TRUE(log.contains("negative chunk count"));
}

TEST(ProgressTracker, CountsStepsUpToTheTotal)
{
    ProgressTracker tracker(4);
    EXPECT_EQ(tracker.description(), "0/4");
    // The fifth increment stays at 1.0, and index() stops at the total.
    for (double expected : { 0.25, 0.5, 0.75, 1.0, 1.0 })
        EXPECT_DOUBLE_EQ(tracker.increment(), expected);
    EXPECT_EQ(tracker.index(), 4);
    EXPECT_EQ(tracker.description(), "4/4");

    ProgressTracker empty(0);
    // With a zero total, increment reports 1 while index and progress both stay at 0.
    EXPECT_DOUBLE_EQ(empty.increment(), 1);
    EXPECT_EQ(empty.index(), 0);
    EXPECT_DOUBLE_EQ(empty.progress(), 0);
}

TEST(ProgressTrackers, OperationsFromManyThreadsLoseNoStep)
{
    constexpr int threads = 8;
    constexpr int steps = 500;
    ProgressTracker tracker(threads * steps);
    ChunkedProgressActor actor(threads);
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread)
        workers.emplace_back([&, thread] {
            for (int step = 1; step <= steps; ++step) {
                tracker.increment();
                actor.update(thread, static_cast<double>(step) / steps);
            }
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(tracker.index(), threads * steps);
    EXPECT_DOUBLE_EQ(tracker.progress(), 1);
    EXPECT_DOUBLE_EQ(actor.totalCompleted(), 1);
}
