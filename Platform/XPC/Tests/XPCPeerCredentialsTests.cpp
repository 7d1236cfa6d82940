#include "Platform/XPC/XPCPeerCredentials.hpp"

#include "Platform/XPC/Detail/XPCSocket.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/socket.h>
#include <unistd.h>

using namespace platform;

// Without a reader installed the link judges peers by what the kernel says of them; a descriptor that
// is no socket has no peer to judge, and so gets nothing (the check refuses it).
TEST(XPCPeerCredentials, TheKernelsReaderNamesThePeersUserAndProcess)
{
    auto reader = XPCPeerCredentialsReader::makeDefault();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    auto credentials = reader->read(pair[0]);
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->userID, geteuid());
    EXPECT_EQ(credentials->processID, getpid());
    close(pair[0]);
    close(pair[1]);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_FALSE(reader->read(pipeEnds[0]));
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// The link's threads run until the process ends: they judge peers that connect, and log, while it
// exits, after the program's static objects have begun to go. A handler registered before each is
// first used runs after everything made since has been torn down, as such a late connection would:
// what they use must still be there. The child is a fresh run of this program, so no earlier case has
// used it.
TEST(XPCLinkAtExit, WhatTheLinksThreadsUseOutlivesTheProcesssStaticObjects)
{
    struct Case {
        const char* name;
        void (*use)();
    };
    static const Case cases[] = {
        { "the peer credentials reader", [] { XPCPeerCredentialsReader::current()->read(-1); } },
        { "the link's log", [] { detail::xpcLogError("a late peer"); } },
    };
    const auto style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        static void (*use)() = nullptr;
        use = c.use;
        EXPECT_EXIT(
            {
                std::atexit([] {
                    use();
                    std::_Exit(0);
                });
                use();
                std::exit(3);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
    }
    GTEST_FLAG_SET(death_test_style, style);
}
