#include "Platform/XPC/MachXPCService.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/XPC/Detail/XPCRegistrationWire.hpp"
#include "Platform/XPC/Detail/XPCSocket.hpp"
#include "Platform/XPC/MachXPCHost.hpp"
#include "Platform/XPC/XPCFrameReader.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace platform {

using detail::describeVersion;
using detail::kMaximumAnswerSize;
using detail::makeAddress;
using detail::readRegistrationMessage;
using detail::registrationRequest;

void MachXPCService::registerListener(std::shared_ptr<XPCListener> listener, const std::string& identifier,
    const std::string& hostName, std::function<void(const Result&)> completionHandler)
{
    auto work = [listener = std::move(listener), identifier, hostName,
                    completionHandler = std::move(completionHandler)] {
        auto attempt = [&]() -> Result {
            auto fail = [](std::string why, Result::Kind kind = Result::Kind::failed) {
                return Result { kind, std::move(why) };
            };
            if (!listener || listener->isInvalidated() || !listener->endpoint())
                return fail("the listener is invalid");
            if (!MachXPCHost::isValidName(hostName))
                return fail("not a valid host name");
            sockaddr_un address;
            try {
                if (!makeAddress(MachXPCHost::socketPath(hostName), address))
                    return fail("the socket path is too long");
            } catch (const Error& error) {
                return fail(error.localizedDescription());
            }
            UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (!fd.isValid())
                return fail(std::string("cannot make a socket: ") + std::strerror(errno));
            // Set before connecting: a host whose queue of connections is full, and that no longer
            // takes them, holds connect() as long as the sending time-out allows.
            const double timeout = MachXPCHost::defaultRegistrationTimeout;
            timeval limit { static_cast<time_t>(timeout),
                static_cast<suseconds_t>((timeout - static_cast<time_t>(timeout)) * 1e6) };
            setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                const int code = errno;
                if (code == EAGAIN || code == EWOULDBLOCK)
                    return fail("the host took no connection in time");
                // A socket that refuses connections was left by a host that died: no host, as
                // when there is no socket at all.
                const bool noHost = code == ENOENT || code == ECONNREFUSED;
                return fail(std::string("no host answers: ") + std::strerror(code),
                    noHost ? Result::Kind::noHost : Result::Kind::failed);
            }
            if (!detail::checkPeerUser(fd.get(), "host " + hostName))
                return fail("the host runs as another user");

            Data payload = registrationRequest(identifier);
            auto header = XPCFrame::header(payload.size());
            iovec vectors[2] = { { header.data(), header.size() }, { payload.data(), payload.size() } };
            auto endpointFd = listener->endpoint()->duplicateDescriptor();
            auto total = header.size() + payload.size();
            // A host may answer before it reads (a refusal for want of descriptors) and close: its
            // answer is still there to read.
            std::optional<std::string> unsent;
            if (detail::sendWithFd(fd.get(), vectors, 2, endpointFd.get(), MSG_NOSIGNAL) != static_cast<ssize_t>(total))
                unsent = std::string("cannot send: ") + std::strerror(errno);

            XPCFrameReader reader(kMaximumAnswerSize);
            std::uint8_t buffer[4096];
            for (;;) {
                auto received = recv(fd.get(), buffer, sizeof buffer, 0);
                if (received < 0 && errno == EINTR)
                    continue;
                if (received <= 0 && unsent)
                    return fail(*unsent);
                if (received < 0)
                    return fail("no answer in time");
                if (received == 0)
                    return fail("the host closed the registration");
                if (!reader.append(buffer, static_cast<std::size_t>(received)))
                    return fail("the host's answer is too long");
                if (auto answer = reader.nextFrame()) {
                    Value value;
                    try {
                        if (!ranWithinMemory([&] { value = readRegistrationMessage(*answer); }))
                            return fail("there is not enough memory to read the host's answer");
                    } catch (const Error&) {
                        return fail("the host's answer is not a binary property list");
                    }
                    // A host of another build may even take it, and then every message between
                    // the two would be dropped.
                    auto* version = value.find("version");
                    if (!version || version->integerValue() != MachXPCHost::linkVersion)
                        return fail("the host speaks " + describeVersion(version) + ", this program version "
                            + std::to_string(MachXPCHost::linkVersion) + "; both ends must come from the same build");
                    auto* result = value.find("result");
                    if (result && result->boolValue().value_or(false))
                        return Result { Result::Kind::taken, {} };
                    auto* reason = value.find("reason");
                    return fail(std::string("the host refused it")
                            + (reason && reason->stringValue() ? ": " + *reason->stringValue() : ""),
                        Result::Kind::refused);
                }
            }
        };
        const Result result = attempt();
        if (completionHandler)
            completionHandler(result);
    };
    DispatchQueue::global()->async(std::move(work));
}

} // namespace platform
