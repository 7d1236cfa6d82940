#include "Platform/XPC/XPCPeerCredentials.hpp"

#include <sys/socket.h>

namespace platform {

namespace {

    class KernelPeerCredentialsReader : public XPCPeerCredentialsReader {
    public:
        std::optional<XPCPeerCredentials> read(int fd) const override
        {
            struct ucred credentials { };
            socklen_t length = sizeof credentials;
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
                return std::nullopt;
            return XPCPeerCredentials { credentials.uid, credentials.pid };
        }
    };

} // namespace

std::shared_ptr<XPCPeerCredentialsReader> XPCPeerCredentialsReader::makeDefault()
{
    return std::make_shared<KernelPeerCredentialsReader>();
}

} // namespace platform
