#pragma once

#include "Platform/Foundation/Value.hpp"
#include "Platform/XPC/Detail/XPCSocket.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

// An outside peer of the link, for tests and benchmarks that write bytes no connection of ours would:
// it connects and passes descriptors as another program does. Descriptors go through the link's own
// sender (the one place that writes SCM_RIGHTS), whose guest this header is.
namespace platform::test {

// Sends `payload` as one whole frame with `passed` beside its first byte; false when not all of it went.
inline bool sendFrameWithDescriptor(int socket, const Data& payload, int passed)
{
    auto header = XPCFrame::header(payload.size());
    iovec pieces[2]
        = { { header.data(), header.size() }, { const_cast<std::uint8_t*>(payload.data()), payload.size() } };
    return detail::sendWithFd(socket, pieces, 2, passed, MSG_NOSIGNAL)
        == static_cast<ssize_t>(header.size() + payload.size());
}

// Writes `payload` as one frame whose header announces `announced` bytes (by default the payload's
// own length, another to write what the link refuses); false when not all of it went.
inline bool writeFrame(int socket, const Data& payload, std::optional<std::size_t> announced = std::nullopt)
{
    auto header = XPCFrame::header(announced.value_or(payload.size()));
    Data frame(header.begin(), header.end());
    frame.insert(frame.end(), payload.begin(), payload.end());
    for (std::size_t sent = 0; sent < frame.size();) {
        const auto written = send(socket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

// Hands `end` (one end of a socket pair) to a listener's connector, as a connecting peer does: one
// byte with the descriptor beside it. The caller still owns `end` and closes its copy.
inline bool passToConnector(int connector, int end)
{
    char byte = 'c';
    iovec piece { &byte, 1 };
    return detail::sendWithFd(connector, &piece, 1, end, MSG_NOSIGNAL) == 1;
}

// Connects to a link's listener through its connector; gives our end of the new stream, or -1.
inline int connectRawPeer(int connector)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return -1;
    const bool passed = passToConnector(connector, fds[1]);
    close(fds[1]);
    if (!passed) {
        close(fds[0]);
        return -1;
    }
    return fds[0];
}

// The address of the named host's socket; false, with errno ENAMETOOLONG, where its path does not fit.
inline bool hostAddress(const std::string& hostName, sockaddr_un& address)
{
    const auto path = MachXPCHost::socketPath(hostName).string();
    address = {};
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects to the named host's socket; gives the stream, or -1 with errno saying why.
inline int connectToHost(const std::string& hostName)
{
    sockaddr_un address;
    if (!hostAddress(hostName, address))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int code = errno;
        close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

// Leaves at the named host's socket what a host that died leaves: a socket file bound to nothing, which
// refuses connections. False, with errno saying why, where it could not.
inline bool leaveDeadHostSocket(const std::string& hostName)
{
    sockaddr_un address;
    if (!hostAddress(hostName, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int code = errno;
    close(fd);
    errno = code;
    return bound;
}

} // namespace platform::test
