#pragma once

#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/XPC/UniqueFd.hpp"

#include <memory>
#include <vector>

namespace platform {

// The address of a listener: a descriptor of the listener's connector socket. It travels between
// processes as a file descriptor; a connection made from it reaches that listener.
class XPCEndpoint {
public:
    // Takes ownership of a received descriptor. Gives nothing when it is not a connector socket.
    static std::shared_ptr<XPCEndpoint> fromDescriptor(UniqueFd fd);

    int descriptor() const { return m_fd.get(); }
    UniqueFd duplicateDescriptor() const;
    // Whether the listener behind it has gone (invalidated, or its process ended): a connection made
    // from it now would fail.
    bool listenerIsGone() const;

    explicit XPCEndpoint(UniqueFd fd)
        : m_fd(std::move(fd))
    {
    }

    // The paced lines of what peers send that connections drop (XPCConnection::makeDropLog), for the
    // connections made from this endpoint to share with those of the host that received it: a peer
    // that registers again and again then starts no fresh pace. Nothing: each connection paces its own.
    // Set before the endpoint is handed on.
    void shareDropLog(std::shared_ptr<std::vector<PacedLog>> log) { m_dropLog = std::move(log); }
    const std::shared_ptr<std::vector<PacedLog>>& dropLog() const { return m_dropLog; }

private:
    UniqueFd m_fd;
    std::shared_ptr<std::vector<PacedLog>> m_dropLog;
};

} // namespace platform
