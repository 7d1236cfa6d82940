/*
 * Wraps a received descriptor only if it is a Unix sequenced-packet socket, copies it with
 * close-on-exec set, and polls it without blocking to tell whether the listener's end has hung up.
 */
#include "Platform/XPC/XPCEndpoint.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform {

std::shared_ptr<XPCEndpoint> XPCEndpoint::fromDescriptor(UniqueFd fd)
{
    int type = 0, domain = 0;
    socklen_t length = sizeof type;
    // An invalid descriptor is refused before getsockopt is called; a socket of another type then
    // never reaches the domain check.
    if (!fd.isValid() || getsockopt(fd.get(), SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET)
        return nullptr;
    length = sizeof domain;
    if (getsockopt(fd.get(), SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0 || domain != AF_UNIX)
        return nullptr;
    return std::make_shared<XPCEndpoint>(std::move(fd));
}

UniqueFd XPCEndpoint::duplicateDescriptor() const
{
    return UniqueFd(fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
}

bool XPCEndpoint::listenerIsGone() const
{
    // The listener's end of the pair closed: the kernel reports a hang-up on this one.
    pollfd watched { m_fd.get(), POLLOUT, 0 };
    const int ready = poll(&watched, 1, 0);
    // A failed poll also counts as gone; a zero timeout keeps this from ever blocking.
    return ready < 0 || (ready == 1 && (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0);
}

} // namespace platform
