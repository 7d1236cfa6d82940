/*
 * Checks two folder watchers. DirectoryObserver watches one folder and waits until repeated looks
 * find it unchanged. It then reports what appeared or disappeared through an event handler, as
 * DirectoryEvents that each carry their files and the source folder. DirectoryEnumerationObserver
 * walks a whole tree, watches each folder it finds, queues events and hands them in batches to a
 * delegate, keeping any batch the delegate failed to take. EventLog records handler calls with
 * their arrival times, Recorder is a delegate that can hold or fail deliveries, and tests wait by
 * spinning the main loop until a condition holds or a timeout passes.
 */
#include "QRVKUtils/FileSystem/Observation/DirectoryEnumerationObserver.hpp"
#include "QRVKUtils/FileSystem/Observation/DirectoryObserver.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "Platform/Testing/Unprivileged.hpp"
#include "QRVKUtils/FileSystem/FileSystem.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <unistd.h>

using namespace QRVKUtils;
using platform::Url;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;
using platform::test::TestFolder;

namespace {

using Clock = std::chrono::steady_clock;

// Short looks, so that the settling rules run in a fraction of the real second.
constexpr double shortLook = 0.1;
// Passed as the first of the three tree-observer timings, beside the two short looks.
constexpr double shortDelivery = 0.2;

// Expected events build folders with folderURL and files with fileURL, matching how the observers
// report each kind.
Url folderURL(const std::string& path)
{
    return Url::fileURLWithPath(path, true);
}

Url fileURL(const std::string& path)
{
    return Url::fileURLWithPath(path, false);
}

// Event equality depends on file order (checked below), so files are sorted on both sides before
// comparing.
std::vector<Url> sorted(std::vector<Url> urls)
{
    std::sort(urls.begin(), urls.end());
    return urls;
}

// Events a folder observer reported, with the time each arrived.
struct EventLog {
    std::mutex mutex;
    std::vector<DirectoryEvent> events;
    std::vector<Clock::time_point> times;

    DirectoryObserver::EventHandler handler()
    {
        // The handler captures this, so each test declares its log before the observer, and the
        // observer is then destroyed first.
        return [this](const DirectoryEvent& event) {
            std::lock_guard lock(mutex);
            events.push_back(
                DirectoryEvent(event.isNew() ? DirectoryEvent::new_(sorted(event.files()), event.source())
                                             : DirectoryEvent::removed(sorted(event.files()), event.source())));
            times.push_back(Clock::now());
        };
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return events.size();
    }
    bool waitFor(std::size_t wanted, double seconds = 30)
    {
        // Gives up after thirty seconds by default and returns false, so ASSERT_TRUE stops the
        // test.
        return spinMainLoopUntil([&] { return count() >= wanted; }, seconds);
    }
    std::vector<DirectoryEvent> snapshot()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

// With shortLooks, the default intervals give way to 0.1 second looks. The handler is set before
// start, so no event arrives before there is a handler to take it.
std::shared_ptr<DirectoryObserver> watching(const std::string& path, EventLog& log, bool shortLooks = true)
{
    auto observer = DirectoryObserver::make(folderURL(path));
    if (shortLooks)
        observer->setCheckIntervals(shortLook, shortLook);
    observer->setEventHandler(log.handler());
    observer->start();
    return observer;
}

} // namespace

TEST(DirectoryObserver, CopiedFileIsReportedOnceAfterTheFolderSettles)
{
    TestFolder folder;
    EventLog log;
    // Default intervals are used here, so the arrival time measures the real settling rule.
    auto observer = watching(folder.path(), log, false);
    auto started = Clock::now();
    auto first = folder.write("take1.wav", std::string(100000, 'a'));
    ASSERT_TRUE(log.waitFor(1));
    // One notification, then three quiet looks a second apart.
    EXPECT_GE(std::chrono::duration<double>(log.times[0] - started).count(), 2.9);

    // A second change gives exactly one more report: the first file is not reported again.
    observer->setCheckIntervals(shortLook, shortLook);
    auto second = folder.write("take2.wav");
    ASSERT_TRUE(log.waitFor(2));
    // Exactly two events arrive, and the second names only take2.wav.
    EXPECT_EQ(log.snapshot(),
        (std::vector<DirectoryEvent> { DirectoryEvent::new_({ fileURL(first) }, folderURL(folder.path())),
            DirectoryEvent::new_({ fileURL(second) }, folderURL(folder.path())) }));
}

TEST(DirectoryObserver, RenameIsRemovedThenNewFromOneReport)
{
    TestFolder folder;
    auto before = folder.write("old name.wav");
    EventLog log;
    auto observer = watching(folder.path(), log);
    // One rename gives two events from the same look: the old name as removed first, then the new
    // name as new.
    std::filesystem::rename(before, folder / "new name.wav");
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.snapshot(),
        (std::vector<DirectoryEvent> { DirectoryEvent::removed({ fileURL(before) }, folderURL(folder.path())),
            DirectoryEvent::new_({ fileURL(folder / "new name.wav") }, folderURL(folder.path())) }));
}

TEST(DirectoryObserver, GrowingFileDelaysTheReportUntilItsSizeSettles)
{
    // Looks well apart from the writes, so that a slow machine does not see a pause that is none.
    constexpr double look = 0.25;
    for (int round = 0;; ++round) {
        // Each round that ends in a long pause starts over with a fresh folder and observer; five
        // such rounds fail the test.
        ASSERT_LT(round, 5) << "the writer stalled in every round";
        TestFolder folder;
        EventLog log;
        auto observer = watching(folder.path(), log);
        observer->setCheckIntervals(look, look);
        auto path = folder / "recording.wav";
        Clock::time_point finished;
        // Written only by the writer thread and read after join.
        double longestPause = 0; // between the file's creation and its writes
        std::thread writer([&] {
            std::ofstream stream(path, std::ios::binary);
            auto last = Clock::now();
            // Sixteen 4096-byte writes fifty milliseconds apart make 64 KiB in about 0.8 seconds,
            // with gaps well under a 0.25 second look.
            for (int i = 0; i < 16; ++i) {
                stream << std::string(4096, 'x') << std::flush;
                longestPause = std::max(longestPause, std::chrono::duration<double>(Clock::now() - last).count());
                last = Clock::now();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            finished = Clock::now();
        });
        // Joining first means finished is set before the report's time is compared with it.
        writer.join();
        ASSERT_TRUE(log.waitFor(1));
        // A writer held back for a whole look did pause, and the report may rightly come early.
        if (longestPause >= look)
            continue;
        // The report must arrive only after the last write.
        EXPECT_GT(log.times[0], finished);
        EXPECT_EQ(log.snapshot(),
            std::vector<DirectoryEvent> { DirectoryEvent::new_({ fileURL(path) }, folderURL(folder.path())) });
        break;
    }
}

TEST(DirectoryObserver, HiddenFilesAreNeverListedButSubfoldersAre)
{
    TestFolder folder;
    EventLog log;
    auto observer = watching(folder.path(), log);
    // The hidden file is never listed, so the only event names the subfolder, as a folder URL.
    folder.write(".hidden");
    std::filesystem::create_directory(folder / "Takes");
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.snapshot(),
        std::vector<DirectoryEvent> {
            DirectoryEvent::new_({ folderURL(folder / "Takes") }, folderURL(folder.path())) });
}

TEST(DirectoryObserver, DeletingTheWatchedFolderEndsTheWatch)
{
    TestFolder folder;
    auto watched = folder / "watched";
    std::filesystem::create_directory(watched);
    EventLog log;
    auto observer = watching(watched, log);
    EXPECT_TRUE(observer->isWatching());
    std::filesystem::remove_all(watched);
    // Removing the watched folder ends the watch without a stop call.
    EXPECT_TRUE(spinMainLoopUntil([&] { return !observer->isWatching(); }));
    // A new folder at the same path is not watched: the watch ended with the old one.
    std::filesystem::create_directory(watched);
    folder.write("watched/late.wav");
    // Only after this restart is the recreated folder watched again.
    observer->start();
    folder.write("watched/after restart.wav");
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_TRUE(log.snapshot().front().isNew());
}

TEST(DirectoryObserver, AFolderThatCannotBeReadForAWhileIsNotIgnoredAfterwards)
{
    // A privileged process can read the folder whatever its permissions, so the test only runs
    // unprivileged.
    if (!platform::test::runsUnprivileged())
        return;
    TestFolder folder;
    EventLog log;
    auto observer = watching(folder.path(), log);
    auto first = folder.write("first.wav");
    std::filesystem::permissions(folder.path(), std::filesystem::perms::none);
    // The cycle's looks fail while the folder is unreadable; the watch itself goes on.
    spinMainLoopUntil([] { return false; }, 3 * shortLook);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    auto second = folder.write("second.wav");
    ASSERT_TRUE(log.waitFor(1));
    // first.wav, written before the unreadable spell, still comes in the same event as second.wav.
    EXPECT_EQ(log.snapshot().front(),
        DirectoryEvent::new_(sorted({ fileURL(first), fileURL(second) }), folderURL(folder.path())));
}

TEST(DirectoryObserver, StartStopAndConstruction)
{
    TestFolder folder;
    auto file = folder.write("file");
    try {
        // A URL that is not a directory throws at construction, with code 1.
        DirectoryObserver::make(fileURL(file));
        ADD_FAILURE() << "a file is no folder";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.localizedDescription(), "URL must be a directory");
        EXPECT_EQ(error.code(), 1);
    }
    auto observer = DirectoryObserver::make(folderURL(folder.path()));
    EXPECT_EQ(observer->description(), "DirectoryObserver(url: \"" + folder.path().string() + "\")");
    EXPECT_FALSE(observer->isWatching());
    // Stopping an idle observer and starting a running one change nothing, and a stopped observer
    // can start again.
    observer->stop();
    observer->start();
    observer->start();
    EXPECT_TRUE(observer->isWatching());
    observer->stop();
    EXPECT_FALSE(observer->isWatching());
    observer->start();
    EXPECT_TRUE(observer->isWatching());
}

TEST(DirectoryEvent, EqualityGoesByCaseFilesInOrderAndSource)
{
    auto a = fileURL("/tmp/a");
    auto b = fileURL("/tmp/b");
    auto source = folderURL("/tmp");
    EXPECT_EQ(DirectoryEvent::new_({ a, b }, source), DirectoryEvent::new_({ a, b }, source));
    // The same files in another order are unequal, and so are a new and a removed event, or events
    // from different sources.
    EXPECT_NE(DirectoryEvent::new_({ a, b }, source), DirectoryEvent::new_({ b, a }, source));
    EXPECT_NE(DirectoryEvent::new_({ a }, source), DirectoryEvent::removed({ a }, source));
    EXPECT_NE(DirectoryEvent::new_({ a }, source), DirectoryEvent::new_({ a }, folderURL("/var")));
}

namespace {

// Records deliveries; can hold a delivery until released, or fail the next ones.
class Recorder : public DirectoryEnumerationObserverDelegate {
public:
    // While failures are pending, the call throws and records nothing. Otherwise it records the
    // batch, wakes waiters, and stays inside the call while held, so the observer's delivery does
    // not return until release.
    void handleDirectoryEvents(const std::vector<DirectoryEvent>& events) override
    {
        std::unique_lock lock(m_mutex);
        if (m_failuresLeft > 0) {
            --m_failuresLeft;
            ++m_failures;
            throw std::runtime_error("not now");
        }
        m_deliveries.push_back(events);
        m_changed.notify_all();
        // wait drops the lock while blocked, so hold, release and the readers can still run.
        m_changed.wait(lock, [&] { return !m_holding; });
    }

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    void failNext(int count)
    {
        std::lock_guard lock(m_mutex);
        // Sets how many coming deliveries throw; failures counts those thrown.
        m_failuresLeft = count;
    }
    int failures()
    {
        std::lock_guard lock(m_mutex);
        return m_failures;
    }
    std::vector<std::vector<DirectoryEvent>> deliveries()
    {
        std::lock_guard lock(m_mutex);
        return m_deliveries;
    }
    // Counts deliveries, not events, since one delivery can carry several.
    std::size_t count() { return deliveries().size(); }
    // Every event delivered so far, files sorted.
    std::vector<DirectoryEvent> events()
    {
        std::vector<DirectoryEvent> all;
        for (const auto& delivery : deliveries()) {
            for (const auto& event : delivery)
                all.push_back(event.isNew() ? DirectoryEvent::new_(sorted(event.files()), event.source())
                                            : DirectoryEvent::removed(sorted(event.files()), event.source()));
        }
        return all;
    }
    // Searches every delivery with files sorted, so a test need not know which batch carried the
    // event.
    bool hasEvent(const DirectoryEvent& wanted)
    {
        auto all = events();
        return std::find(all.begin(), all.end(), wanted) != all.end();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<DirectoryEvent>> m_deliveries;
    bool m_holding = false;
    int m_failuresLeft = 0;
    int m_failures = 0;
};

// Delivery timing is 0.2 seconds and looks are 0.1 seconds, and the delegate is set before start.
std::shared_ptr<DirectoryEnumerationObserver> observingTree(
    const std::string& root, const std::shared_ptr<Recorder>& recorder)
{
    auto observer = DirectoryEnumerationObserver::make(folderURL(root));
    observer->setTiming(shortDelivery, shortLook, shortLook);
    observer->setDelegate(recorder);
    observer->start();
    return observer;
}

} // namespace

TEST(DirectoryEnumerationObserver, BurstArrivesAsOneDelivery)
{
    TestFolder root;
    // setDelegate takes the recorder as a shared pointer.
    auto recorder = std::make_shared<Recorder>();
    auto observer = observingTree(root.path(), recorder);
    EXPECT_TRUE(observer->isObserving());
    auto a = root.write("a.wav");
    auto b = root.write("b.wav");
    auto c = root.write("c.wav");
    // Three writes inside one delivery window come as a single event naming all three files.
    ASSERT_TRUE(spinMainLoopUntil([&] { return recorder->count() >= 1; }));
    EXPECT_EQ(recorder->events(),
        std::vector<DirectoryEvent> {
            DirectoryEvent::new_({ fileURL(a), fileURL(b), fileURL(c) }, folderURL(root.path())) });
    EXPECT_EQ(observer->description(), "DirectoryEnumerationObserver(url: \"" + root.path().string() + "\")");
}

TEST(DirectoryEnumerationObserver, SubfoldersOfTheRootAreWatchedAndLetGo)
{
    TestFolder root;
    std::filesystem::create_directories(root / "existing/deep");
    auto recorder = std::make_shared<Recorder>();
    auto observer = observingTree(root.path(), recorder);

    // Folders found by the walk are watched at every depth.
    auto deepFile = root.write("existing/deep/take.wav");
    // Reported at depth two, with the deep folder as its source.
    ASSERT_TRUE(spinMainLoopUntil([&] {
        return recorder->hasEvent(DirectoryEvent::new_({ fileURL(deepFile) }, folderURL(root / "existing/deep")));
    }));

    // A folder added to the root is watched from then on.
    std::filesystem::create_directory(root / "added");
    // The new folder is first reported by the root, and only then is a file inside it reported
    // with the new folder as source.
    ASSERT_TRUE(spinMainLoopUntil([&] {
        return recorder->hasEvent(DirectoryEvent::new_({ folderURL(root / "added") }, folderURL(root.path())));
    }));
    auto inside = root.write("added/inside.wav");
    ASSERT_TRUE(spinMainLoopUntil(
        [&] { return recorder->hasEvent(DirectoryEvent::new_({ fileURL(inside) }, folderURL(root / "added"))); }));

    // Removing it delivers the root's removal.
    std::filesystem::remove_all(root / "added");
    // The removal is reported with the root as source.
    ASSERT_TRUE(spinMainLoopUntil([&] {
        return recorder->hasEvent(DirectoryEvent::removed({ folderURL(root / "added") }, folderURL(root.path())));
    }));
}

TEST(DirectoryEnumerationObserver, ATreeOfManyFoldersIsWatchedToItsLastFolder)
{
    // More folders than a user may have inotify instances (128 by default).
    TestFolder root;
    for (int index = 0; index < 300; ++index)
        std::filesystem::create_directories(
            root / ("group" + std::to_string(index / 10) + "/f" + std::to_string(index)));
    auto walk = FileSystem::getDirectories(folderURL(root.path()), true, true);
    // 30 group folders plus the 300 inside them make 330.
    ASSERT_EQ(walk.size(), 330u);
    auto recorder = std::make_shared<Recorder>();
    LogCapture log;
    auto observer = observingTree(root.path(), recorder);
    // No folder failed to open during the walk.
    EXPECT_FALSE(log.contains("failed to open url"));

    // The last folder walked, so a report from it shows the walk reached its end.
    auto last = walk.back().path();
    auto file = root.write(std::filesystem::relative(last, root.path()).string() + "/take.wav");
    ASSERT_TRUE(spinMainLoopUntil(
        [&] { return recorder->hasEvent(DirectoryEvent::new_({ fileURL(file) }, folderURL(last))); }, 30));
}

TEST(DirectoryEnumerationObserver, AFolderThatCannotBeWatchedEndsTheWalkWithOneError)
{
    if (!platform::test::runsUnprivileged())
        return;
    TestFolder root;
    std::filesystem::create_directories(root / "locked");
    // The folder is locked only while start walks the tree, then unlocked again.
    std::filesystem::permissions(root / "locked", std::filesystem::perms::none);
    auto recorder = std::make_shared<Recorder>();
    LogCapture log;
    auto observer = observingTree(root.path(), recorder);
    std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_all);
    // The failure ends the walk but not the observation.
    EXPECT_TRUE(observer->isObserving());
    int errors = 0;
    for (const auto& message : log.messages())
        errors += message.find("failed to open url: " + (root / "locked")) != std::string::npos;
    // Exactly one error is logged for the locked folder.
    EXPECT_EQ(errors, 1);
}

TEST(DirectoryEnumerationObserver, EventsArrivingWhileTheDelegateRunsAreDeliveredNext)
{
    TestFolder root;
    auto recorder = std::make_shared<Recorder>();
    auto observer = observingTree(root.path(), recorder);
    // The first delivery will block inside the delegate until release.
    recorder->hold();
    auto first = root.write("first.wav");
    ASSERT_TRUE(spinMainLoopUntil([&] { return recorder->count() >= 1; }));
    // The delegate is busy with the first delivery; this event is queued meanwhile (the tree
    // observer logs each event as it queues it).
    LogCapture log;
    auto second = root.write("second.wav");
    // Waiting for the log entry shows the second event was queued while the delegate was busy.
    ASSERT_TRUE(spinMainLoopUntil([&] { return log.contains(fileURL(second).absoluteString()); }));
    recorder->release();
    ASSERT_TRUE(spinMainLoopUntil(
        [&] { return recorder->hasEvent(DirectoryEvent::new_({ fileURL(second) }, folderURL(root.path()))); }));
    // The held first file still comes first.
    EXPECT_EQ(recorder->events().front(), DirectoryEvent::new_({ fileURL(first) }, folderURL(root.path())));
}

TEST(DirectoryEnumerationObserver, FailedDeliveryKeepsItsEvents)
{
    TestFolder root;
    auto recorder = std::make_shared<Recorder>();
    auto observer = observingTree(root.path(), recorder);
    // Only the next delivery throws.
    recorder->failNext(1);
    auto first = root.write("first.wav");
    ASSERT_TRUE(spinMainLoopUntil([&] { return recorder->failures() == 1; }));
    auto second = root.write("second.wav");
    ASSERT_TRUE(spinMainLoopUntil([&] { return recorder->count() >= 1; }));
    // The failed event is kept and comes, first in order, with the second one in the first
    // delivery that succeeds.
    EXPECT_EQ(recorder->deliveries().front(),
        (std::vector<DirectoryEvent> { DirectoryEvent::new_({ fileURL(first) }, folderURL(root.path())),
            DirectoryEvent::new_({ fileURL(second) }, folderURL(root.path())) }));
}

TEST(DirectoryEnumerationObserver, StopAndReleaseEndEveryWatch)
{
    TestFolder root;
    std::filesystem::create_directory(root / "sub");
    auto stopped = std::make_shared<Recorder>();
    auto released = std::make_shared<Recorder>();
    auto control = std::make_shared<Recorder>();
    auto first = observingTree(root.path(), stopped);
    auto second = observingTree(root.path(), released);
    auto watcher = observingTree(root.path(), control);

    first->stop();
    EXPECT_FALSE(first->isObserving());
    // A second stop does nothing.
    first->stop();
    std::weak_ptr<DirectoryEnumerationObserver> gone = second;
    second.reset();
    // Dropping the last shared pointer destroys the observer, so nothing else keeps it alive.
    EXPECT_TRUE(gone.expired());

    // The control observer sees both changes; the stopped and released ones see nothing.
    auto top = root.write("top.wav");
    auto below = root.write("sub/below.wav");
    ASSERT_TRUE(spinMainLoopUntil([&] {
        return control->hasEvent(DirectoryEvent::new_({ fileURL(top) }, folderURL(root.path())))
            && control->hasEvent(DirectoryEvent::new_({ fileURL(below) }, folderURL(root / "sub")));
    }));
    // Checked only after the control observer has seen both changes, so the others had the same
    // time to report.
    EXPECT_EQ(stopped->count(), 0u);
    EXPECT_EQ(released->count(), 0u);

    // A stopped observer walks the tree afresh when started again.
    first->start();
    EXPECT_TRUE(first->isObserving());
    auto again = root.write("sub/again.wav");
    ASSERT_TRUE(spinMainLoopUntil(
        [&] { return stopped->hasEvent(DirectoryEvent::new_({ fileURL(again) }, folderURL(root / "sub"))); }));
}
