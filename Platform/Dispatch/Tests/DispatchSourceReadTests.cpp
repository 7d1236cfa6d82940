#include "Platform/Dispatch/DispatchSourceRead.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

using namespace platform;

namespace {

// A non-blocking pipe, closed at the end of the test.
struct Pipe {
    int ends[2] = { -1, -1 };
    Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe()
    {
        for (int end : ends)
            if (end >= 0)
                ::close(end);
    }
    void write(const std::string& text) { ASSERT_EQ(::write(ends[1], text.data(), text.size()), ssize_t(text.size())); }
};

// What the handlers read, with a bounded wait for a condition on it.
struct Reader {
    std::mutex mutex;
    std::condition_variable changed;
    std::string read;
    int cancels = 0;

    // Reads one byte per call, so that what is left must come through another call.
    void readOne(int descriptor)
    {
        char byte;
        if (::read(descriptor, &byte, 1) == 1) {
            std::lock_guard lock(mutex);
            read.push_back(byte);
            changed.notify_all();
        }
    }
    void cancelled()
    {
        std::lock_guard lock(mutex);
        ++cancels;
        changed.notify_all();
    }
    template <typename Condition> bool waitFor(Condition condition)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return condition(*this); });
    }
};

} // namespace

// Data that a handler leaves unread brings it back; data that came while suspended comes on resume.
TEST(DispatchSourceRead, CallsTheHandlerOnTheQueueWhileDataWaits)
{
    Pipe pipe;
    Reader reader;
    auto queue = DispatchQueue::make("test.read");
    auto source = DispatchSourceRead::make(pipe.ends[0], queue);
    ASSERT_TRUE(source);
    source->setEventHandler([&] {
        EXPECT_TRUE(queue->isCurrent());
        reader.readOne(pipe.ends[0]);
    });
    pipe.write("abc");
    source->resume();
    EXPECT_TRUE(reader.waitFor([](Reader& r) { return r.read == "abc"; }));

    source->suspend();
    queue->sync([] {});
    pipe.write("de");
    source->resume();
    EXPECT_TRUE(reader.waitFor([](Reader& r) { return r.read == "abcde"; }));
    source->cancel();
}

// After cancel() no handler starts; the cancel handler runs once, when a suspended source is resumed.
TEST(DispatchSourceRead, CancelStopsWatchingAndRunsTheCancelHandlerOnce)
{
    Reader reader;
    auto queue = DispatchQueue::make("test.read.cancel");
    Pipe pipe;
    auto source = DispatchSourceRead::make(pipe.ends[0], queue);
    ASSERT_TRUE(source);
    source->setEventHandler([&] { reader.readOne(pipe.ends[0]); });
    source->setCancelHandler([&] { reader.cancelled(); });
    source->resume();
    source->suspend();
    source->cancel();
    source->cancel();
    pipe.write("x");
    queue->sync([] {});
    EXPECT_EQ(reader.cancels, 0);
    source->resume();
    EXPECT_TRUE(reader.waitFor([](Reader& r) { return r.cancels == 1; }));
    queue->sync([] {});
    EXPECT_TRUE(source->isCancelled());
    EXPECT_EQ(reader.read, "");
    EXPECT_EQ(reader.cancels, 1);
}
