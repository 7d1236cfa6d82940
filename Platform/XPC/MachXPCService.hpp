#pragma once

#include "Platform/XPC/XPCListener.hpp"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Registers listeners with named hosts.
class MachXPCService {
public:
    // How a registration ended.
    struct Result {
        enum class Kind {
            taken,
            // The host answered no (it could not connect back, say): worth registering again.
            refused,
            // No host listens under the name: no socket, or one left by a host that died. Not a fault:
            // the host comes when its program starts.
            noHost,
            failed,
        };
        Kind kind = Kind::failed;
        // Why it was not taken: the host's reason for a refusal, else this end's.
        std::string reason;
        bool taken() const { return kind == Kind::taken; }
    };

    // Registers `listener`'s endpoint under `identifier` with the host named `hostName`. The completion
    // runs once, on a queue of the service, with how it ended, and logs nothing: its caller says what
    // it must; an answer is waited for MachXPCHost::defaultRegistrationTimeout.
    static void registerListener(std::shared_ptr<XPCListener> listener, const std::string& identifier,
        const std::string& hostName, std::function<void(const Result&)> completionHandler);
};

} // namespace platform
