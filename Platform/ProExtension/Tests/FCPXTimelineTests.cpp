#include "Platform/ProExtension/FCPXHost.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

namespace {

// Counts each kind of callback and notes whether any playhead callback ran somewhere other than
// the host queue.
struct CountingObserver : FCPXTimelineObserver {
    std::atomic<int> playhead { 0 };
    std::atomic<int> range { 0 };
    std::atomic<int> sequence { 0 };
    // Starts true and is only ever cleared, so a single callback off the host queue fails the
    // check.
    std::atomic<bool> onHostQueue { true };
    // Must be set before the observer is added, since `playheadTimeChanged` dereferences it.
    std::shared_ptr<DispatchQueue> hostQueue;

    void playheadTimeChanged() override
    {
        ++playhead;
        if (!hostQueue->isCurrent())
            onHostQueue = false;
    }
    void sequenceTimeRangeChanged() override { ++range; }
    void activeSequenceChanged() override { ++sequence; }
};

// Waits for callbacks already queued on the host's notification queue.
void flush(const FCPXTimeline& timeline)
{
    timeline.notificationQueue()->sync([] {});
}

} // namespace

TEST(FCPXTimeline, MovesThePlayheadAtItsOwnTimescaleInsideTheSequence)
{
    // The expectations below make this a sequence from 3600 s to 4200 s with a playhead timescale
    // of 2400.
    auto timeline = FCPXTimeline::make(3600, 600, 2400);
    const auto before = DispatchTime::now();
    // Asked at timescale 600, the playhead is still kept at 2400, so 3601.5 s becomes 8643600
    // ticks.
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3601.5, 600));
    const auto moved = timeline->playheadChangeTime();
    EXPECT_TRUE(before <= moved && moved <= DispatchTime::now());
    // The same instant at another timescale counts as equal, so the change time must stay put.
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3601.5, 2400));
    EXPECT_EQ(timeline->playheadChangeTime(), moved) << "a move to where it stands changes nothing";
    EXPECT_EQ(timeline->playheadTime().timescale, 2400);
    EXPECT_DOUBLE_EQ(timeline->playheadTime().seconds(), 3601.5);
    timeline->movePlayheadTo(CMTime::makeWithSeconds(10, 600));
    EXPECT_DOUBLE_EQ(timeline->playheadTime().seconds(), 3600) << "clamped to the sequence start";
    timeline->movePlayheadTo(CMTime::makeWithSeconds(99999, 600));
    EXPECT_DOUBLE_EQ(timeline->playheadTime().seconds(), 4200) << "clamped to the sequence end";
    // An invalid time is ignored, and the playhead stays at the end it was clamped to.
    timeline->movePlayheadTo(CMTime::invalid());
    EXPECT_DOUBLE_EQ(timeline->playheadTime().seconds(), 4200);
}

TEST(FCPXTimeline, ObserversHearOfChangesOnTheHostQueueOncePerChange)
{
    auto timeline = FCPXTimeline::make();
    auto observer = std::make_shared<CountingObserver>();
    observer->hostQueue = timeline->notificationQueue();
    timeline->addTimelineObserver(observer);
    // Adding the same observer twice must still give one callback per change, as the counts of 2
    // and 1 below show.
    timeline->addTimelineObserver(observer);
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3601, 2400));
    timeline->movePlayheadTo(CMTime::makeWithSeconds(3601, 2400)); // no change, no callback
    // A move made on another thread must still be reported on the host queue, which `onHostQueue`
    // checks.
    std::thread other([&] { timeline->movePlayheadTo(CMTime::makeWithSeconds(3602, 2400)); });
    other.join();
    timeline->setSequenceTimeRange(
        CMTimeRange::make(CMTime::makeWithSeconds(0, 2400), CMTime::makeWithSeconds(60, 2400)));
    timeline->notifyActiveSequenceChanged();
    flush(*timeline);
    // Two callbacks, for 3601 s and 3602 s; the repeated move to 3601 s adds none.
    EXPECT_EQ(observer->playhead, 2);
    EXPECT_EQ(observer->range, 1);
    EXPECT_EQ(observer->sequence, 1);
    EXPECT_TRUE(observer->onHostQueue);

    timeline->removeTimelineObserver(observer);
    // After removal, later changes must no longer reach the observer.
    timeline->movePlayheadTo(CMTime::makeWithSeconds(5, 2400));
    flush(*timeline);
    EXPECT_EQ(observer->playhead, 2);
}

TEST(FCPXTimeline, PlaysInRealTimeAndStops)
{
    auto timeline = FCPXTimeline::make(0, 600, 600);
    // Ticks every 5 ms, so five playhead callbacks come quickly; the loop's 5 s cap only guards
    // against a stalled timeline.
    timeline->setPlaybackInterval(0.005);
    auto observer = std::make_shared<CountingObserver>();
    observer->hostQueue = timeline->notificationQueue();
    timeline->addTimelineObserver(observer);
    auto before = std::chrono::steady_clock::now();
    timeline->play();
    while (observer->playhead < 5 && std::chrono::steady_clock::now() - before < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    timeline->stop();
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    auto position = timeline->playheadTime().seconds();
    EXPECT_GT(position, 0);
    // The 10 ms slack allows for the last tick landing just before the elapsed time was read.
    EXPECT_LE(position, elapsed + 0.01) << "never ahead of real time";
    flush(*timeline);
    int heard = observer->playhead;
    // Waits four tick intervals, so a timer that kept running would add callbacks before the
    // second flush.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    flush(*timeline);
    EXPECT_EQ(observer->playhead, heard) << "no ticks after stop";
    EXPECT_FALSE(timeline->isPlaying());
}

// Changes the process-wide host, then installs a fresh one so later tests still find a host with a
// timeline.
TEST(FCPXHost, TheSingletonCanBeReplacedOrRemovedAndTheTimelineClosed)
{
    auto host = ProExtensionHostSingleton();
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->timeline());
    host->setTimeline(nullptr);
    EXPECT_FALSE(ProExtensionHostSingleton()->timeline());
    setProExtensionHostSingleton(nullptr);
    EXPECT_FALSE(ProExtensionHostSingleton());
    setProExtensionHostSingleton(FCPXHost::make());
    EXPECT_TRUE(ProExtensionHostSingleton()->timeline());
}
