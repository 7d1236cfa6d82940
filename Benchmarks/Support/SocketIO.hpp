#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bench {

// Reads exactly `count` bytes; false at the end of the stream or on an error.
inline bool readExactly(int fd, std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        auto received = read(fd, bytes, count);
        if (received <= 0)
            return false;
        bytes += received;
        count -= static_cast<std::size_t>(received);
    }
    return true;
}

// Writes all `count` bytes; false when the peer has gone or on an error.
inline bool writeAll(int fd, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        auto written = write(fd, bytes, count);
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Connects a raw peer to a link's listener as a connection would: one byte, with our end of a new
// socket pair passed beside it, to the listener's connector. Gives the other end, or -1. The link's
// own sender of descriptors is private to it; a benchmark speaks as an outside peer does.
inline int connectRawPeer(int connector)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return -1;
    char byte = 'c';
    iovec piece { &byte, 1 };
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    msghdr message {};
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    auto* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fds[1], sizeof(int));
    auto sent = sendmsg(connector, &message, MSG_NOSIGNAL);
    close(fds[1]);
    if (sent != 1) {
        close(fds[0]);
        return -1;
    }
    return fds[0];
}

} // namespace bench
