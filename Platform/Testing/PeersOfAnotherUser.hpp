#pragma once

#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/XPCPeerCredentials.hpp"

#include <unistd.h>

#include <memory>

namespace platform::test {

// While it lives, every peer of the link in this process reads as another user's (its process as the
// system says), so the same-user check can be seen refusing without a second account.
class PeersOfAnotherUser {
private:
    class Reader : public XPCPeerCredentialsReader {
    public:
        explicit Reader(std::shared_ptr<const XPCPeerCredentialsReader> system)
            : m_system(std::move(system))
        {
        }
        std::optional<XPCPeerCredentials> read(int fd) const override
        {
            auto credentials = m_system->read(fd);
            if (credentials)
                credentials->userID = geteuid() + 1;
            return credentials;
        }

    private:
        std::shared_ptr<const XPCPeerCredentialsReader> m_system;
    };

    ScopedBackend<Reader> m_reader { std::make_shared<Reader>(XPCPeerCredentialsReader::current()) };
};

} // namespace platform::test
