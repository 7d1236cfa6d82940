#include "Platform/Dispatch/DispatchGroup.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchSource.hpp"
#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/Testing/Flag.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Allocations through operator new on threads not spared (the deadline threads and the workers, not a
// test's own) that go through before one fails; then memory is back. None fails while negative.
std::atomic<long> g_allocationsBeforeFailure { -1 };
// Set where the failure happens.
std::atomic<test::Flag*> g_failed { nullptr };
thread_local bool t_spared = false;

bool allocationFails()
{
    if (t_spared)
        return false;
    for (long left = g_allocationsBeforeFailure.load(); left >= 0;) {
        if (!g_allocationsBeforeFailure.compare_exchange_weak(left, left - 1))
            continue;
        if (left > 0)
            return false;
        if (auto* flag = g_failed.load())
            flag->set();
        return true;
    }
    return false;
}

// The next allocation of this thread, not spared, fails.
void failNextAllocation()
{
    g_allocationsBeforeFailure = 0;
}

} // namespace

// This program's own operator new, which can be made to fail: the program holds only tests that need it,
// so that the others keep the sanitizer's own (and its check of each delete against its new).
void* operator new(std::size_t size)
{
    if (!allocationFails()) {
        if (void* block = std::malloc(size ? size : 1))
            return block;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocationFails() ? nullptr : std::malloc(size ? size : 1);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

namespace {

std::mutex g_writtenMutex;
std::vector<std::string> g_written;

// A paced log's writer, whose own allocations never fail: what is tested is the line's making.
void record(const std::string& line)
{
    const bool spared = std::exchange(t_spared, true);
    {
        std::lock_guard lock(g_writtenMutex);
        g_written.push_back(line);
    }
    if (auto* flag = g_failed.load(); flag && line.find("like it") != std::string::npos)
        flag->set();
    t_spared = spared;
}

std::vector<std::string> takeWritten()
{
    std::lock_guard lock(g_writtenMutex);
    return std::exchange(g_written, {});
}

// Pacing whose clock a test holds, and whose timer is the real one once the test hands it what it
// holds: the wake-up then runs on a deadline thread.
struct HeldClockPacing : test::HeldPacing {
    void fireOnDeadlineThread()
    {
        std::vector<std::function<void()>> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(blocks);
        }
        for (auto& block : taken)
            LogPacing::after(1ms, std::move(block));
    }
    // Waits until what the real timer was given has run, or was dropped: a block given after it runs
    // after it. The next wake-up then finds the timer's queue idle and runs on the deadline thread.
    bool settle()
    {
        auto done = std::make_shared<test::Flag>();
        LogPacing::after(1ms, [done] { done->set(); });
        return done->wait();
    }
};

// Sets `flag` when a log line holds `text`.
class LineWatch {
public:
    LineWatch(std::string text, std::shared_ptr<test::Flag> flag)
        : m_token(addLogObserver([text = std::move(text), flag](const LogEntry& entry) {
            if (entry.message.find(text) != std::string::npos)
                flag->set();
        }))
    {
    }
    ~LineWatch() { removeLogObserver(m_token); }

private:
    int m_token;
};

} // namespace

// A paced log's wake-up that runs out of memory at each allocation it takes in turn, on the deadline
// thread: the process goes on, and the count held back is told all the same (here at the log's end)
// with its line as it would have been. Before, the wake-up's want of memory ended the process.
TEST(TimedBlockOutOfMemory, APacedLogsWakeUpShortOfMemoryKeepsItsCount)
{
    t_spared = true;
    test::ScopedBackend pacing(std::make_shared<HeldClockPacing>());
    // Each round's, kept to the end: the deadline thread may still be leaving the flag's set().
    std::vector<std::shared_ptr<test::Flag>> settled;
    // A line held back, whose wake-up may make `allocation` allocations before one fails (none fails
    // where negative); whether one did.
    const auto round = [&](long allocation) {
        takeWritten();
        settled.push_back(std::make_shared<test::Flag>());
        g_failed = settled.back().get();
        bool failed = false;
        {
            PacedLog log(record);
            log.write("a");
            log.write("b");
            log.write("b");
            pacing->advance(1s);
            g_allocationsBeforeFailure = allocation;
            pacing->fireOnDeadlineThread();
            const bool wokeOrFailed = settled.back()->wait();
            failed = g_allocationsBeforeFailure.exchange(-1) < 0 && allocation >= 0;
            EXPECT_TRUE(wokeOrFailed);
            EXPECT_TRUE(pacing->settle());
        }
        g_failed = nullptr;
        EXPECT_EQ(takeWritten(), std::vector<std::string>({ "a", "b (2 like it since the last such line)" }));
        return failed;
    };
    // What a first wake-up makes once (the deadline threads, the pool) is made before memory runs out.
    round(-1);
    long allocation = 0;
    for (; allocation < 1000 && !::testing::Test::HasFailure(); ++allocation) {
        SCOPED_TRACE(allocation);
        if (!round(allocation))
            break;
    }
    EXPECT_GT(allocation, 0) << "the wake-up took no memory";
    EXPECT_LT(allocation, 1000) << "the wake-up never ran within memory";
}

// A timed block that runs out of memory on a deadline thread is dropped, said, and the deadlines go on:
// the same queue's next block runs, also one left waiting where no worker could be asked for it, and a
// repeating timer ticks again. Before, the process ended, or the queue kept its blocks for good.
TEST(TimedBlockOutOfMemory, ABlockShortOfMemoryIsDroppedAndTheDeadlinesGoOn)
{
    t_spared = true;
    // Every line written at once, none held back by a previous case's.
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    const auto runOutOfMemory = [] {
        failNextAllocation();
        ::operator delete(::operator new(64));
    };
    struct Case {
        const char* name;
        const char* named; // the line's name for what was dropped
        // Makes the first run fail for memory and sets `later` at a later run.
        std::function<std::shared_ptr<void>(std::shared_ptr<test::Flag> later)> start;
    };
    const Case cases[] = {
        { "a queue's asyncAfter", "of test.timed;",
            [&](std::shared_ptr<test::Flag> later) -> std::shared_ptr<void> {
                auto queue = DispatchQueue::make("test.timed");
                queue->asyncAfter(DispatchTime::now() + 0.001, runOutOfMemory);
                queue->asyncAfter(DispatchTime::now() + 0.05, [later] { later->set(); });
                return queue;
            } },
        { "a queue whose waiting block's worker cannot be asked for", "of test.claimed;",
            [&](std::shared_ptr<test::Flag> later) -> std::shared_ptr<void> {
                auto queue = DispatchQueue::make("test.claimed");
                queue->asyncAfter(DispatchTime::now() + 0.001, [weak = std::weak_ptr(queue), later] {
                    // Waits behind this block; asking a worker for it then runs out of memory.
                    weak.lock()->async([later] { later->set(); });
                    failNextAllocation();
                });
                // Takes the queue again, and the block left waiting with it.
                queue->asyncAfter(DispatchTime::now() + 0.05, [] {});
                return queue;
            } },
        { "a repeating timer", "of a timer source;",
            [&](std::shared_ptr<test::Flag> later) -> std::shared_ptr<void> {
                auto timer = DispatchSourceTimer::make(DispatchQueue::make("test.timer"));
                timer->setEventHandler([ticks = std::make_shared<int>(0), later, runOutOfMemory] {
                    if (++*ticks == 1)
                        runOutOfMemory();
                    else
                        later->set();
                });
                timer->schedule(DispatchTime::now() + 0.001, 0.01);
                timer->resume();
                return timer;
            } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto said = std::make_shared<test::Flag>();
        auto later = std::make_shared<test::Flag>();
        LineWatch watch(std::string("Not enough memory for a timed block ") + each.named + " dropped it", said);
        auto kept = each.start(later);
        EXPECT_TRUE(said->wait());
        EXPECT_TRUE(later->wait());
    }
}

namespace {

// The first deadline thread of a process starts with memory run out at its first allocation; the work
// it was started for runs all the same.
int startADeadlineThreadShortOfMemory()
{
    t_spared = true;
    auto ran = std::make_shared<test::Flag>();
    g_allocationsBeforeFailure = 0;
    detail::scheduleTimed(DispatchTime::now() + 0.001, [ran] { ran->set(); });
    const bool wentOn = ran->wait();
    std::fprintf(stderr, "ran: %d\n", wentOn);
    return wentOn ? 0 : 1;
}

} // namespace

// A deadline thread that starts short of memory records itself in room kept for it. Before, its first
// step took memory and ended the process.
TEST(TimedBlockOutOfMemoryDeathTest, ADeadlineThreadThatStartsShortOfMemoryGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(startADeadlineThreadShortOfMemory()), ::testing::ExitedWithCode(0), "ran: 1");
}

namespace {

// The first worker of a process starts with memory run out at its allocation `allocation` (counted
// from 0), to run a block of `queue`; the block runs all the same.
int startAWorkerShortOfMemory(const std::shared_ptr<DispatchQueue>& queue, long allocation)
{
    t_spared = true;
    auto ran = std::make_shared<test::Flag>();
    g_allocationsBeforeFailure = allocation;
    queue->async([ran] { ran->set(); });
    const bool wentOn = ran->wait();
    std::fprintf(stderr, "ran: %d\n", wentOn);
    return wentOn ? 0 : 1;
}

} // namespace

// What a worker does before its first block (recording itself, marking the block's queue as its
// current one) takes no memory: a worker started short of it runs its block. Before, a failure there
// ended the process from the worker.
TEST(WorkerOutOfMemoryDeathTest, AWorkerThatStartsShortOfMemoryRunsItsBlock)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        bool serial;
        long allocation;
    };
    const Case cases[] = {
        { "a global queue's block, the worker's first allocation failing", false, 0 },
        { "a global queue's block, its second", false, 1 },
        { "a serial queue's drain, its first", true, 0 },
        { "a serial queue's drain, its second", true, 1 },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EXIT(std::_Exit(startAWorkerShortOfMemory(
                        each.serial ? DispatchQueue::make("test.serial") : DispatchQueue::global(), each.allocation)),
            ::testing::ExitedWithCode(0), "ran: 1");
    }
}

namespace {

struct QueuedCase {
    const char* name;
    const char* named; // the line's name for what was dropped, if anything is
    // Queues blocks, the first to run out of memory on a worker, and one after it that sets `later`.
    std::function<std::shared_ptr<void>(std::shared_ptr<test::Flag> later)> start;
};

// In a child: says whether the line came and the block after ran.
int runShortOfMemoryOnAWorker(const QueuedCase& each)
{
    t_spared = true;
    auto said = std::make_shared<test::Flag>();
    auto later = std::make_shared<test::Flag>();
    std::optional<LineWatch> watch;
    if (each.named)
        watch.emplace(std::string("Not enough memory for a block ") + each.named + " dropped it", said);
    auto kept = each.start(later);
    const bool wasSaid = !each.named || said->wait();
    const bool ran = later->wait();
    std::fprintf(stderr, "said: %d, ran: %d\n", wasSaid, ran);
    return wasSaid && ran ? 0 : 1;
}

void runOutOfMemory()
{
    failNextAllocation();
    ::operator delete(::operator new(64));
}

} // namespace

// A block that runs out of memory on a worker is dropped and said, and its queue goes on; so does a
// serial queue that, after a batch, has no memory to ask for its next drain. Before, the process ended
// from the worker (a link's invalidation handler, posting to the main queue short of memory, so ended
// the stand-in).
TEST(WorkerOutOfMemoryDeathTest, ABlockShortOfMemoryIsDroppedAndTheQueueGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QueuedCase cases[] = {
        { "a global queue's block", "of com.apple.root.default-qos;",
            [](std::shared_ptr<test::Flag> later) -> std::shared_ptr<void> {
                DispatchQueue::global()->async(runOutOfMemory);
                DispatchQueue::global()->async([later] { later->set(); });
                return nullptr;
            } },
        { "a serial queue's block, another waiting behind it", "of test.queued;",
            [](std::shared_ptr<test::Flag> later) -> std::shared_ptr<void> {
                auto queue = DispatchQueue::make("test.queued");
                auto gate = std::make_shared<test::Flag>();
                queue->async([gate] { gate->wait(); });
                queue->async(runOutOfMemory);
                queue->async([later] { later->set(); });
                gate->set();
                return queue;
            } },
        { "a serial queue's drain that cannot ask for the next after a batch", nullptr,
            [](std::shared_ptr<test::Flag> later) -> std::shared_ptr<void> {
                auto queue = DispatchQueue::make("test.batch");
                auto gate = std::make_shared<test::Flag>();
                // A drain's batch is 16 blocks: the last of it leaves no memory for the next drain.
                queue->async([gate] { gate->wait(); });
                for (int i = 0; i < 14; ++i)
                    queue->async([] {});
                queue->async(failNextAllocation);
                queue->async([later] { later->set(); });
                gate->set();
                return queue;
            } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EXIT(std::_Exit(runShortOfMemoryOnAWorker(each)), ::testing::ExitedWithCode(0), "said: 1, ran: 1");
    }
}

// Whoever waits for a block that runs out of memory on a worker is not left waiting for good: sync's
// caller gets the want, a group is left. Before, both waited for good (and, before blocks were dropped,
// the process ended).
TEST(WorkerOutOfMemory, AWaiterOfABlockShortOfMemoryIsNotLeftWaiting)
{
    t_spared = true;
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    struct Case {
        const char* name;
        // Whether the waiter came back as it should.
        std::function<bool()> waitedOut;
    };
    const Case cases[] = {
        { "sync",
            [] {
                auto queue = DispatchQueue::make("test.sync");
                auto back = std::make_shared<test::Flag>();
                auto threw = std::make_shared<std::atomic<bool>>(false);
                // A thread of its own, left behind where it never comes back.
                std::thread([queue, back, threw] {
                    t_spared = true;
                    try {
                        queue->sync(runOutOfMemory);
                    } catch (const std::bad_alloc&) {
                        *threw = true;
                    }
                    back->set();
                }).detach();
                return back->wait() && *threw;
            } },
        { "a group",
            [] {
                auto queue = DispatchQueue::make("test.group");
                DispatchGroup group;
                queue->async(group, runOutOfMemory);
                return group.wait(DispatchTime::now() + 20.0);
            } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_TRUE(each.waitedOut());
    }
}

// A block of the main queue that runs out of memory is dropped and said, and the loop goes on with the
// next. Before, the want came out of the loop's drain to whatever ran it (main, or the toolkit's loop).
TEST(MainQueueOutOfMemory, ABlockShortOfMemoryIsDroppedAndTheLoopGoesOn)
{
    t_spared = true;
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    auto said = std::make_shared<test::Flag>();
    LineWatch watch("Not enough memory for a block of com.apple.main-thread; dropped it", said);
    DispatchQueue::main()->async([] {
        // This thread's allocations fail here only.
        struct Spared {
            ~Spared() { t_spared = true; }
        } spared;
        t_spared = false;
        runOutOfMemory();
    });
    bool later = false;
    DispatchQueue::main()->async([&] { later = true; });
    bool ran = false;
    EXPECT_NO_THROW(ran = RunLoop::main().runUntil([&] { return later; }, 20));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(said->wait());
}

// A serial queue whose drain cannot be asked for, short of memory, is let go: the next block submitted
// runs, with the one before. Before, the queue stayed marked as draining and ran nothing more.
TEST(SerialQueueOutOfMemory, AQueueWhoseDrainCouldNotBeAskedForRunsTheNextBlock)
{
    t_spared = true;
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    // Its drains go to the main queue, whose submission allocates on the submitting thread alone.
    for (long allocation = 0; allocation < 8; ++allocation) {
        SCOPED_TRACE(allocation);
        auto queue = DispatchQueue::make("test.serial", DispatchQoS::unspecified(), DispatchQueue::Attributes::serial,
            DispatchQueue::main());
        g_allocationsBeforeFailure = allocation;
        t_spared = false;
        try {
            queue->async([] {});
        } catch (const std::bad_alloc&) {
        }
        t_spared = true;
        g_allocationsBeforeFailure = -1;
        bool later = false;
        queue->async([&] { later = true; });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return later; }, 20));
    }
}
