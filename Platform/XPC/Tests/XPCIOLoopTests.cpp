#include "XPCTestSupport.hpp"

#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Dispatch/WorkerPool.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/NoNewThreads.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/Detail/XPCIOLoop.hpp"

#include <gtest/gtest.h>

#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

using namespace platform;
using namespace xpctest;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;

namespace {

// Run in a process of its own, where the link's loop has not started yet. Gives 0 when a socket
// registered while the process has no descriptor to spare is refused with the reason logged, blocks
// posted meanwhile still run, and a registration once descriptors are free again is served; another
// value names the step that went wrong.
int registerWithoutADescriptorToSpare()
{
    LogCapture log;
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets) != 0)
        return 1;
    std::atomic<int> readable { 0 };
    auto handler = [&](std::uint32_t) { ++readable; };

    rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit starving = saved;
    starving.rlim_cur = static_cast<rlim_t>(lowestFree);
    // Only the start of the loop runs short: the undefined-behaviour checker's type checks look at
    // memory through a pipe, which they cannot make then either.
    ::setrlimit(RLIMIT_NOFILE, &starving);
    auto& loop = detail::XPCIOLoop::shared();
    auto refused = loop.add(sockets[0], EPOLLIN, handler);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    if (refused != 0)
        return 2;
    if (!log.contains("XPC: cannot start the IO loop: Too many open files"))
        return 3;

    // What a refused channel posts to end itself runs all the same.
    std::atomic<bool> ran { false };
    loop.post([&] { ran = true; });
    if (!spinMainLoopUntil([&] { return ran.load(); }))
        return 4;

    auto id = loop.add(sockets[0], EPOLLIN, handler);
    if (id == 0)
        return 5;
    char byte = 'x';
    if (::write(sockets[1], &byte, 1) != 1 || !spinMainLoopUntil([&] { return readable.load() > 0; }))
        return 6;
    loop.remove(id, sockets[0]);
    return 0;
}

} // namespace

TEST(XPCIOLoop, ARegistrationWithoutADescriptorToSpareIsRefusedAndALaterOneServed)
{
    // The loop starts once per process: this one must find it not started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(registerWithoutADescriptorToSpare()), ::testing::ExitedWithCode(0), "");
}

namespace {

// Run in a process of its own, where the link's loop has not started yet. In a process that can start
// no thread, every thread of the loop but one is held in a handler, then events on another socket are
// each taken by the one left waiting: gives 0 where the loop asked for a spare thread once, then at most
// once a pause.
int floodALoopThatCannotStartAThread()
{
    LogCapture log;
    // Each failed start says so: none held back.
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    // Shared with the handlers: held threads outlive this function.
    struct State {
        int holding[2];
        int flooded[2];
        std::uint64_t holdingId = 0;
        std::mutex mutex;
        std::condition_variable condition;
        bool oneLeft = false;
        int handled = 0;
    };
    auto state = std::make_shared<State>();
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, state->holding) != 0
        || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, state->flooded) != 0)
        return 2;
    auto& loop = detail::XPCIOLoop::shared();
    // One-shot, armed again by each thread it holds, so that the next waiting thread takes it; the one
    // that finds no other waiting goes back to wait.
    state->holdingId = loop.add(state->holding[0], EPOLLIN | EPOLLONESHOT, [state, &loop](std::uint32_t) {
        std::unique_lock lock(state->mutex);
        if (!loop.hasWaitingThread()) {
            state->oneLeft = true;
            state->condition.notify_all();
            return;
        }
        loop.modify(state->holdingId, state->holding[0], EPOLLIN | EPOLLONESHOT);
        state->condition.wait(lock, [] { return false; });
    });
    auto floodedId = loop.add(state->flooded[0], EPOLLIN, [state](std::uint32_t) {
        char byte;
        while (::read(state->flooded[0], &byte, 1) == 1) { }
        std::lock_guard lock(state->mutex);
        ++state->handled;
        state->condition.notify_all();
    });
    if (state->holdingId == 0 || floodedId == 0 || !spinMainLoopUntil([&] { return loop.hasWaitingThread(); }))
        return 2;
    const auto start = DispatchClock::now();
    char byte = 'x';
    if (!test::refuseNewThreads() || ::write(state->holding[1], &byte, 1) != 1)
        return 2;
    std::unique_lock lock(state->mutex);
    if (!state->condition.wait_for(lock, std::chrono::seconds(20), [&] { return state->oneLeft; }))
        return 2;
    constexpr int events = 200;
    for (int sent = 1; sent <= events; ++sent) {
        if (::write(state->flooded[1], &byte, 1) != 1
            || !state->condition.wait_for(lock, std::chrono::seconds(20), [&] { return state->handled >= sent; }))
            return 2;
    }
    const auto allowed = 1 + (DispatchClock::now() - start) / detail::workerStartRetryPause;
    const auto failed = log.count("Could not start a thread for a thread of the link's loop");
    std::fprintf(
        stderr, "failed starts: %zu for %d events, at most %lld\n", failed, events, static_cast<long long>(allowed));
    return failed >= 1 && static_cast<long long>(failed) <= allowed ? 0 : 1;
}

} // namespace

// After a spare thread could not start, the loop asks again only after a pause, not at every event its
// last waiting thread takes (tens of thousands of failed starts in a flood).
TEST(XPCIOLoop, AfterAFailedStartTheLoopAsksAgainOnlyAfterAPause)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(floodALoopThatCannotStartAThread()), ::testing::ExitedWithCode(0), "failed starts: ");
}
