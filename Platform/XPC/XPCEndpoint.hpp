#pragma once

#include "Platform/XPC/Detail/XPCSocket.hpp"

#include <memory>

namespace platform {

// The address of a listener: a descriptor of the listener's connector socket. It travels between
// processes as a file descriptor; a connection made from it reaches that listener.
class XPCEndpoint {
public:
    // Takes ownership of a received descriptor. Gives nothing when it is not a connector socket.
    static std::shared_ptr<XPCEndpoint> fromDescriptor(detail::UniqueFd fd);

    int descriptor() const { return m_fd.get(); }
    detail::UniqueFd duplicateDescriptor() const;
    // Whether the listener behind it has gone (invalidated, or its process ended): a connection made
    // from it now would fail.
    bool listenerIsGone() const;

    explicit XPCEndpoint(detail::UniqueFd fd)
        : m_fd(std::move(fd))
    {
    }

private:
    detail::UniqueFd m_fd;
};

} // namespace platform
