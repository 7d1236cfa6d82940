#include "Platform/XPC/XPCPeerCredentials.hpp"

#include "Platform/Log/NeverDestroyed.hpp"

#include <sys/socket.h>

#include <mutex>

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

    // Read on the link's threads, replaced by tests on theirs.
    struct InstalledReader {
        std::mutex mutex;
        std::shared_ptr<const XPCPeerCredentialsReader> reader;
    };

    InstalledReader& installedReader()
    {
        // Never destroyed: the link's threads run until the process ends and judge peers that connect
        // while it exits, after static objects have gone.
        static NeverDestroyed<InstalledReader> installed;
        return *installed;
    }

} // namespace

std::shared_ptr<const XPCPeerCredentialsReader> XPCPeerCredentialsReader::current()
{
    auto& installed = installedReader();
    std::lock_guard lock(installed.mutex);
    if (!installed.reader)
        installed.reader = std::make_shared<KernelPeerCredentialsReader>();
    return installed.reader;
}

void XPCPeerCredentialsReader::setCurrent(std::shared_ptr<const XPCPeerCredentialsReader> reader)
{
    auto& installed = installedReader();
    std::lock_guard lock(installed.mutex);
    installed.reader = std::move(reader);
}

} // namespace platform
