#include "Platform/Dispatch/DirectoryWatchSource.hpp"

#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

using namespace platform;
using platform::test::spinMainLoopUntil;
using platform::test::TestFolder;

namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<std::uint64_t> events;
    int cancels = 0;
    bool offQueue = false;

    std::vector<std::uint64_t> seen()
    {
        std::lock_guard lock(mutex);
        return events;
    }
    int cancelCount()
    {
        std::lock_guard lock(mutex);
        return cancels;
    }
};

std::shared_ptr<DirectoryWatchSource> watch(const std::string& path, Recorder& recorder)
{
    auto queue = DispatchQueue::make("test.watch");
    auto source = DirectoryWatchSource::make(path,
        DirectoryWatchSource::writeEvent | DirectoryWatchSource::deleteEvent | DirectoryWatchSource::renameEvent,
        queue);
    if (!source)
        return nullptr;
    std::weak_ptr<DirectoryWatchSource> weak = source;
    source->setEventHandler([&recorder, weak, queue] {
        std::lock_guard lock(recorder.mutex);
        recorder.offQueue = recorder.offQueue || !queue->isCurrent();
        if (auto source = weak.lock())
            recorder.events.push_back(source->data());
    });
    source->setCancelHandler([&recorder] {
        std::lock_guard lock(recorder.mutex);
        ++recorder.cancels;
    });
    source->resume();
    return source;
}

} // namespace

TEST(DirectoryWatchSource, EntryChangesArriveOnTheQueue)
{
    TestFolder folder;
    Recorder recorder;
    auto source = watch(folder.path(), recorder);
    ASSERT_TRUE(source);
    folder.write("a");
    std::filesystem::rename(folder / "a", folder / "b");
    std::filesystem::remove(folder / "b");
    ASSERT_TRUE(spinMainLoopUntil([&] { return !recorder.seen().empty(); }));
    for (auto bits : recorder.seen())
        EXPECT_EQ(bits, DirectoryWatchSource::writeEvent);
    EXPECT_FALSE(recorder.offQueue);
    // Later changes keep arriving: the source stays live between deliveries.
    auto before = recorder.seen().size();
    folder.write("c");
    ASSERT_TRUE(spinMainLoopUntil([&] { return recorder.seen().size() > before; }));
    // The cancel handler runs later, on the queue: wait for it, it uses the recorder.
    source->cancel();
    EXPECT_TRUE(spinMainLoopUntil([&] { return recorder.cancelCount() == 1; }));
}

TEST(DirectoryWatchSource, EndsOnceWhenTheFolderGoesAway)
{
    struct Case {
        const char* title;
        bool moveAway;
        std::uint64_t lastEvent;
    };
    const Case cases[] = {
        { "deleted", false, DirectoryWatchSource::deleteEvent },
        { "moved away", true, DirectoryWatchSource::renameEvent },
    };
    for (const auto& c : cases) {
        TestFolder folder;
        auto watched = folder / "watched";
        std::filesystem::create_directory(watched);
        Recorder recorder;
        auto source = watch(watched, recorder);
        ASSERT_TRUE(source);
        EXPECT_TRUE(source->hasOpenDescriptor());
        if (c.moveAway)
            std::filesystem::rename(watched, folder / "elsewhere");
        else
            std::filesystem::remove(watched);
        ASSERT_TRUE(spinMainLoopUntil([&] { return recorder.cancelCount() == 1; })) << c.title;
        EXPECT_TRUE(source->isCancelled()) << c.title;
        EXPECT_FALSE(source->hasOpenDescriptor()) << c.title;
        ASSERT_FALSE(recorder.seen().empty()) << c.title;
        EXPECT_TRUE(recorder.seen().back() & c.lastEvent) << c.title;
        source->cancel();
        source.reset();
        EXPECT_EQ(recorder.cancelCount(), 1) << c.title;
    }
}

TEST(DirectoryWatchSource, RefusesWhatIsNoFolder)
{
    TestFolder folder;
    auto file = folder.write("file");
    auto queue = DispatchQueue::make("test.watch");
    int error = 0;
    EXPECT_FALSE(DirectoryWatchSource::make(file, DirectoryWatchSource::writeEvent, queue, &error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_FALSE(DirectoryWatchSource::make(folder / "missing", DirectoryWatchSource::writeEvent, queue, &error));
    EXPECT_EQ(error, ENOENT);
}
