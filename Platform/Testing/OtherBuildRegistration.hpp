#pragma once

#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace platform::test {

// The one frame the other end sends, read until it is whole; nothing when the stream ends first or
// nothing comes for the registration time-out.
inline std::optional<Value> readOneFrame(int fd)
{
    timeval limit { static_cast<time_t>(MachXPCHost::defaultRegistrationTimeout), 0 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    XPCFrameReader reader(64 * 1024);
    std::uint8_t buffer[4096];
    for (;;) {
        auto received = recv(fd, buffer, sizeof buffer, 0);
        if (received <= 0 || !reader.append(buffer, static_cast<std::size_t>(received)))
            return std::nullopt;
        if (auto frame = reader.nextFrame())
            return PropertyList::read(*frame);
    }
}

// Registers `endpoint` under `identifier` with the host named `hostName` as a program of another build
// of the link does: with `version`, or none as a build from before versions. Gives the host's answer;
// nothing when there is no host or no answer came. The registration is written in `format`.
inline std::optional<Value> registerAsAnotherBuild(const std::string& hostName, const std::string& identifier,
    const std::optional<Value>& version, const XPCEndpoint& endpoint,
    PropertyList::Format format = PropertyList::Format::binary)
{
    ValueDictionary registration { { "type", "register" }, { "identifier", identifier } };
    if (version)
        registration.emplace("version", *version);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = MachXPCHost::socketPath(hostName).string();
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path - 1));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return std::nullopt;
    }
    Data payload = PropertyList::write(Value(std::move(registration)), format);
    auto header = XPCFrame::header(payload.size());
    iovec vectors[2] = { { header.data(), header.size() }, { payload.data(), payload.size() } };
    int passed = endpoint.descriptor();
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    msghdr message {};
    message.msg_iov = vectors;
    message.msg_iovlen = 2;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    auto* cmsg = CMSG_FIRSTHDR(&message);
    cmsg->cmsg_level = SOL_SOCKET;
    cmsg->cmsg_type = SCM_RIGHTS;
    cmsg->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(cmsg), &passed, sizeof(int));
    std::optional<Value> answer;
    if (sendmsg(fd, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(header.size() + payload.size()))
        answer = readOneFrame(fd);
    close(fd);
    return answer;
}

} // namespace platform::test
