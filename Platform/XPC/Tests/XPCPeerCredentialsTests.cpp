#include "Platform/XPC/XPCPeerCredentials.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace platform;

// Without a reader installed the link judges peers by what the kernel says of them; a descriptor that
// is no socket has no peer to judge, and so gets nothing (the check refuses it).
TEST(XPCPeerCredentials, TheKernelsReaderNamesThePeersUserAndProcess)
{
    XPCPeerCredentialsReader::setCurrent(nullptr);
    auto reader = XPCPeerCredentialsReader::current();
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
