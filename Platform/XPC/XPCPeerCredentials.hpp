#pragma once

#include "Platform/Log/InstalledBackend.hpp"

#include <sys/types.h>

#include <memory>
#include <optional>

namespace platform {

// Who is at the other end of a connected Unix-domain socket.
struct XPCPeerCredentials {
    uid_t userID = 0;
    // 0 where the system does not say.
    pid_t processID = 0;
};

// Reads the credentials that the link's same-user check judges a peer by; read on the link's threads.
// Tests install one that presents peers of another user, which they cannot have without a second
// account. The check itself stays in the link.
class XPCPeerCredentialsReader : public InstalledBackend<XPCPeerCredentialsReader> {
public:
    virtual ~XPCPeerCredentialsReader() = default;
    // Nothing when the system cannot say; such a peer is refused.
    virtual std::optional<XPCPeerCredentials> read(int fd) const = 0;

    // The kernel's answer (SO_PEERCRED).
    static std::shared_ptr<XPCPeerCredentialsReader> makeDefault();
};

} // namespace platform
