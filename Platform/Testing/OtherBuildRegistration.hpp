#pragma once

#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Testing/BinaryPropertyLists.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCEndpoint.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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
    const int fd = connectToHost(hostName);
    if (fd < 0)
        return std::nullopt;
    const Data payload = PropertyList::write(Value(std::move(registration)), format);
    std::optional<Value> answer;
    if (sendFrameWithDescriptor(fd, payload, endpoint.descriptor()))
        answer = readOneFrame(fd);
    close(fd);
    return answer;
}

// A registration of `identifier` of this build whose list also holds, under "extra", 4 levels of arrays
// of 14 references each to the next (14^4 leaves from about 200 bytes): a stored list's allowance reads it.
inline Data registrationOfSharedReferences(const std::string& identifier)
{
    auto text = [](const std::string& value) {
        Data object { std::uint8_t(0x50 | std::min<std::size_t>(value.size(), 15)) };
        if (value.size() >= 15)
            object.insert(object.end(), { 0x10, std::uint8_t(value.size()) });
        object.insert(object.end(), value.begin(), value.end());
        return object;
    };
    std::vector<Data> objects { { 0xD4, 1, 2, 3, 4, 5, 6, 7, 8 }, text("type"), text("identifier"), text("version"),
        text("extra"), text("register"), text(identifier), { 0x10, std::uint8_t(MachXPCHost::linkVersion) } };
    for (std::uint8_t level = 0; level < 4; ++level) {
        objects.push_back(Data(15, std::uint8_t(9 + level)));
        objects.back()[0] = 0xAE;
    }
    objects.push_back({ 0x09 });
    return binaryPropertyList(objects);
}

} // namespace platform::test
