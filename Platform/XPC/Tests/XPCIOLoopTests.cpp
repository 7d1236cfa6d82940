#include "XPCTestSupport.hpp"

#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/XPC/Detail/XPCIOLoop.hpp"

#include <gtest/gtest.h>

#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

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
