#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/DispatchSourceRead.hpp"
#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Testing/Flag.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/NoNewThreads.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace platform;
using platform::test::Flag;

// A process with no room for another thread (its limit of threads, or no memory for a stack) goes on
// with the threads it has, and says so once. Each case runs in a child that can start no thread from
// its middle on, as the refusal cannot be undone.
namespace {

// The leader of the deadline threads is held by its work when the next deadline falls due: the standby
// takes the lead and asks for a standby of its own. Timed work straight on the deadline threads: a queue's
// asyncAfter whose deadline has passed by the time it looks (a loaded machine) posts to a worker instead.
bool deadlineWhileTheLeaderWorks()
{
    auto second = std::make_shared<Flag>();
    auto later = std::make_shared<Flag>();
    detail::scheduleTimed(DispatchTime::now(), [second] { second->wait(); });
    detail::scheduleTimed(DispatchTime::now(), [second] { second->set(); });
    if (!second->wait())
        return false;
    detail::scheduleTimed(DispatchTime::now(), [later] { later->set(); });
    return later->wait();
}

// Every worker busy, a block wants another.
bool blockWhileEveryWorkerWorks()
{
    auto running = std::make_shared<Flag>();
    auto release = std::make_shared<Flag>();
    auto ran = std::make_shared<Flag>();
    auto queue = DispatchQueue::global();
    queue->async([running, release] {
        running->set();
        release->wait();
    });
    if (!running->wait())
        return false;
    queue->async([ran] { ran->set(); });
    release->set();
    return ran->wait();
}

// The first watch of a descriptor needs the thread that waits on every watched descriptor.
bool firstReadSource()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    return DispatchSourceRead::make(fds[0], DispatchQueue::make("test.read")) == nullptr;
}

struct Case {
    const char* name;
    const char* thread; // as the line names it
    bool (*goesOn)();
};

const Case cases[] = {
    { "deadline while the leader works", "a thread of the dispatch timers", deadlineWhileTheLeaderWorks },
    { "block while every worker works", "a worker of the dispatch queues", blockWhileEveryWorkerWorks },
    { "first read source", "the watch of descriptors", firstReadSource },
};

int goOnWithoutNewThreads(const Case& test)
{
    test::LogCapture log;
    // The threads a running program has: the deadline threads and a worker.
    auto warm = std::make_shared<Flag>();
    detail::scheduleTimed(DispatchTime::now(), [warm] { DispatchQueue::global()->async([warm] { warm->set(); }); });
    if (!warm->wait() || !test::refuseNewThreads())
        return 2;
    const bool wentOn = test.goesOn();
    const auto lines = log.count(std::string("Could not start a thread for ") + test.thread);
    std::fprintf(stderr, "went on: %d, lines: %zu\n", wentOn, lines);
    // Where the thread that last ran work was still on its way back when the case began, a second
    // start is asked for within the second: its line is held back by the pacing, written a second on.
    return wentOn && lines >= 1 ? 0 : 1;
}

} // namespace

TEST(ThreadStartDeathTest, AProcessThatCannotStartAThreadGoesOnWithThoseItHasAndSaysSoOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EXIT(std::_Exit(goOnWithoutNewThreads(test)), ::testing::ExitedWithCode(0), "went on: 1, lines: [1-9]");
    }
}

namespace {

// Every worker busy and a flood of blocks, each finding none free, in a process that can start no
// thread: gives 0 where the pool asked for a worker once, then at most once a pause.
int floodWithoutNewThreads()
{
    test::LogCapture log;
    // Each failed start says so: none held back.
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    auto warm = std::make_shared<Flag>();
    detail::scheduleTimed(DispatchTime::now(), [warm] { DispatchQueue::global()->async([warm] { warm->set(); }); });
    if (!warm->wait() || !test::refuseNewThreads())
        return 2;
    auto running = std::make_shared<Flag>();
    auto release = std::make_shared<Flag>();
    auto done = std::make_shared<Flag>();
    auto queue = DispatchQueue::global();
    queue->async([running, release] {
        running->set();
        release->wait();
    });
    if (!running->wait())
        return 2;
    constexpr int blocks = 200;
    auto left = std::make_shared<std::atomic<int>>(blocks);
    const auto start = DispatchClock::now();
    for (int i = 0; i < blocks; ++i)
        queue->async([left, done] {
            if (--*left == 0)
                done->set();
        });
    const auto allowed = 1 + (DispatchClock::now() - start) / detail::workerStartRetryPause;
    release->set();
    if (!done->wait())
        return 2;
    const auto failed = log.count("Could not start a thread for a worker of the dispatch queues");
    std::fprintf(
        stderr, "failed starts: %zu for %d blocks, at most %lld\n", failed, blocks, static_cast<long long>(allowed));
    return failed >= 1 && static_cast<long long>(failed) <= allowed ? 0 : 1;
}

} // namespace

// After a start failed, blocks that find no free worker wait for the workers there are: the pool asks
// again only after a pause, not at every block (thousands of failed starts a second in a flood).
TEST(ThreadStartDeathTest, AfterAFailedStartThePoolAsksAgainOnlyAfterAPause)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(floodWithoutNewThreads()), ::testing::ExitedWithCode(0), "failed starts: ");
}
