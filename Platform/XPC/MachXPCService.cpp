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

namespace {

    using Result = MachXPCService::Result;

    Result failure(std::string why, Result::Kind kind = Result::Kind::failed)
    {
        return Result { kind, std::move(why) };
    }

    // Connects to the host named `hostName`, each step of the connection waiting at most the
    // registration time-out; an invalid descriptor, and why in `failed`, when it cannot.
    UniqueFd connectToHost(const std::string& hostName, Result& failed)
    {
        auto fail = [&](std::string why, Result::Kind kind = Result::Kind::failed) {
            failed = failure(std::move(why), kind);
            return UniqueFd();
        };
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
        // Set before connecting: a host whose queue of connections is full, and that no longer takes
        // them, holds connect() as long as the sending time-out allows.
        const double timeout = MachXPCHost::defaultRegistrationTimeout;
        timeval limit { static_cast<time_t>(timeout),
            static_cast<suseconds_t>((timeout - static_cast<time_t>(timeout)) * 1e6) };
        setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            const int code = errno;
            if (code == EAGAIN || code == EWOULDBLOCK)
                return fail("the host took no connection in time");
            // A socket that refuses connections was left by a host that died: no host, as when there
            // is no socket at all.
            const bool noHost = code == ENOENT || code == ECONNREFUSED;
            return fail(std::string("no host answers: ") + std::strerror(code),
                noHost ? Result::Kind::noHost : Result::Kind::failed);
        }
        if (!detail::checkPeerUser(fd.get(), "host " + hostName))
            return fail("the host runs as another user");
        return fd;
    }

    // Sends the registration of `identifier` with `listener`'s endpoint beside it; why it could not
    // all go, or nothing.
    std::optional<std::string> sendRegistration(int fd, const std::string& identifier, const XPCListener& listener)
    {
        Data payload = registrationRequest(identifier);
        auto header = XPCFrame::header(payload.size());
        iovec vectors[2] = { { header.data(), header.size() }, { payload.data(), payload.size() } };
        auto endpointFd = listener.endpoint()->duplicateDescriptor();
        auto total = header.size() + payload.size();
        if (detail::sendWithFd(fd, vectors, 2, endpointFd.get(), MSG_NOSIGNAL) != static_cast<ssize_t>(total))
            return std::string("cannot send: ") + std::strerror(errno);
        return std::nullopt;
    }

    // Reads the host's answer: what became of the registration. A host may answer before it reads (a
    // refusal for want of descriptors) and close: its answer is still there to read, and only without
    // one is the registration's own failure to go (`unsent`) the reason.
    Result readAnswer(int fd, const std::optional<std::string>& unsent)
    {
        XPCFrameReader reader(kMaximumAnswerSize);
        std::uint8_t buffer[4096];
        for (;;) {
            auto received = recv(fd, buffer, sizeof buffer, 0);
            if (received < 0 && errno == EINTR)
                continue;
            if (received <= 0 && unsent)
                return failure(*unsent);
            if (received < 0)
                return failure("no answer in time");
            if (received == 0)
                return failure("the host closed the registration");
            if (!reader.append(buffer, static_cast<std::size_t>(received)))
                return failure("the host's answer is too long");
            auto answer = reader.nextFrame();
            if (!answer)
                continue;
            Value value;
            try {
                if (!ranWithinMemory([&] { value = readRegistrationMessage(*answer); }))
                    return failure("there is not enough memory to read the host's answer");
            } catch (const Error&) {
                return failure("the host's answer is not a binary property list");
            }
            // A host of another build may even take it, and then every message between the two would
            // be dropped.
            auto* version = value.find("version");
            if (!version || version->integerValue() != MachXPCHost::linkVersion)
                return failure("the host speaks " + describeVersion(version) + ", this program version "
                    + std::to_string(MachXPCHost::linkVersion) + "; both ends must come from the same build");
            auto* result = value.find("result");
            if (result && result->boolValue().value_or(false))
                return Result { Result::Kind::taken, {} };
            auto* reason = value.find("reason");
            return failure(std::string("the host refused it")
                    + (reason && reason->stringValue() ? ": " + *reason->stringValue() : ""),
                Result::Kind::refused);
        }
    }

    Result registerOnce(
        const std::shared_ptr<XPCListener>& listener, const std::string& identifier, const std::string& hostName)
    {
        if (!listener || listener->isInvalidated() || !listener->endpoint())
            return failure("the listener is invalid");
        Result failed;
        UniqueFd fd = connectToHost(hostName, failed);
        if (!fd.isValid())
            return failed;
        auto unsent = sendRegistration(fd.get(), identifier, *listener);
        return readAnswer(fd.get(), unsent);
    }

} // namespace

void MachXPCService::registerListener(std::shared_ptr<XPCListener> listener, const std::string& identifier,
    const std::string& hostName, std::function<void(const Result&)> completionHandler)
{
    DispatchQueue::global()->async(
        [listener = std::move(listener), identifier, hostName, completionHandler = std::move(completionHandler)] {
            // Memory that runs out making the registration or reading its answer fails it, for the
            // client to try again, rather than ending the process from the pool's thread. The failure
            // without its reason allocates nothing.
            Result result;
            if (!ranWithinMemory([&] { result = registerOnce(listener, identifier, hostName); }))
                ranWithinMemory([&] { result.reason = "there is not enough memory to register"; });
            if (completionHandler)
                completionHandler(result);
        });
}

} // namespace platform
