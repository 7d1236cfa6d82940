#include "Platform/Dispatch/DirectoryWatchSource.hpp"

#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

using namespace platform;
using platform::test::LogCapture;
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

// The process's inotify descriptor that watches `folder`, found through the kernel's own record of
// each descriptor's watches; -1 when there is none.
int inotifyDescriptorWatching(const std::string& folder)
{
    struct stat status { };
    if (::stat(folder.c_str(), &status) != 0)
        return -1;
    std::ostringstream inode;
    inode << " ino:" << std::hex << status.st_ino << ' ';
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream info(entry.path());
        std::string text { std::istreambuf_iterator<char>(info), {} };
        if (text.find(inode.str()) != std::string::npos && text.find("inotify wd:") != std::string::npos)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// How many watches the process holds with the kernel on the file with this inode, as the kernel
// counts them against the user's limit.
int kernelWatchesOn(ino_t inode)
{
    std::ostringstream name;
    name << " ino:" << std::hex << inode << ' ';
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream info(entry.path());
        for (std::string line; std::getline(info, line);)
            if (line.starts_with("inotify wd:") && (line + ' ').find(name.str()) != std::string::npos)
                ++count;
    }
    return count;
}

ino_t inodeOf(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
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
        const auto inode = inodeOf(watched);
        EXPECT_EQ(kernelWatchesOn(inode), 1) << c.title;
        if (c.moveAway)
            std::filesystem::rename(watched, folder / "elsewhere");
        else
            std::filesystem::remove(watched);
        ASSERT_TRUE(spinMainLoopUntil([&] { return recorder.cancelCount() == 1; })) << c.title;
        EXPECT_TRUE(source->isCancelled()) << c.title;
        // A folder moved away is still there: its watch is given back, not left to the kernel.
        EXPECT_EQ(kernelWatchesOn(inode), 0) << c.title;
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

// The watching thread's next read fails (as when the descriptor is closed or replaced behind its back):
// sources must hear of it instead of waiting for events that never come.
TEST(DirectoryWatchSource, AFailedReadTellsEverySourceOfAChangeAndEndsIt)
{
    TestFolder folder;
    auto busy = folder / "busy";
    auto quiet = folder / "quiet";
    auto other = folder / "other";
    for (const auto& path : { busy, quiet, other })
        std::filesystem::create_directory(path);
    Recorder busyRecorder, quietRecorder, otherRecorder;
    auto busySource = watch(busy, busyRecorder);
    auto quietSource = watch(quiet, quietRecorder);
    auto otherSource = watch(other, otherRecorder);
    ASSERT_TRUE(busySource && quietSource && otherSource);
    int inotify = inotifyDescriptorWatching(quiet);
    ASSERT_GE(inotify, 0);
    LogCapture log;

    // A folder in the descriptor's place: its next read fails. The old instance is kept open, as
    // readiness is watched on the open instance rather than on its number: its event wakes the reader.
    int kept = ::dup(inotify);
    ASSERT_GE(kept, 0);
    int folderDescriptor = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderDescriptor, 0);
    ASSERT_EQ(::dup3(folderDescriptor, inotify, O_CLOEXEC), inotify);
    ::close(folderDescriptor);
    // Nothing is noticed before the next read: a source cancelled now ends alone. (Its cancel takes the
    // watcher's lock, which orders the swap before the watcher's reaction for ThreadSanitizer, which
    // sees no order in the kernel's wake-up.)
    EXPECT_FALSE(quietSource->isCancelled());
    otherSource->cancel();
    EXPECT_TRUE(spinMainLoopUntil([&] { return otherRecorder.cancelCount() == 1; }));
    folder.write("busy/wakes the read");

    ASSERT_TRUE(spinMainLoopUntil([&] { return busyRecorder.cancelCount() == 1 && quietRecorder.cancelCount() == 1; }));
    // Nothing changed in the quiet folder: its one event is the failure's.
    EXPECT_EQ(quietRecorder.seen(), (std::vector<std::uint64_t> { DirectoryWatchSource::writeEvent }));
    EXPECT_TRUE(otherRecorder.seen().empty()) << "cancelled before the failure";
    ASSERT_FALSE(busyRecorder.seen().empty());
    EXPECT_EQ(busyRecorder.seen().back(), DirectoryWatchSource::writeEvent);
    EXPECT_TRUE(quietSource->isCancelled());
    EXPECT_TRUE(busySource->isCancelled());
    auto messages = log.messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                  [](const std::string& message) { return message.starts_with("Folder watching stopped"); }),
        1);
    ::close(kept);

    // A new source watches again.
    Recorder againRecorder;
    auto again = watch(quiet, againRecorder);
    ASSERT_TRUE(again);
    folder.write("quiet/heard");
    EXPECT_TRUE(spinMainLoopUntil([&] { return !againRecorder.seen().empty(); }));
    again->cancel();
    EXPECT_TRUE(spinMainLoopUntil([&] { return againRecorder.cancelCount() == 1; }));
}
