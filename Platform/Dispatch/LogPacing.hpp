#pragma once

#include "Platform/Log/InstalledBackend.hpp"

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// The time and the timer that pace the log lines a peer can cause (LogThrottle, PacedLog): the steady
// clock and a dispatch timer, unless a test installs another (Platform/Testing/LogPacing.hpp). One back
// end for both, so that a test holding time still also holds what waits for it.
class LogPacing : public InstalledBackend<LogPacing> {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = Clock::duration;

    virtual ~LogPacing() = default;
    virtual Clock::time_point now() const { return Clock::now(); }
    // Runs `block` on some thread after `delay`. At the program's end a block not yet due never runs:
    // the finish writes what the logs still hold back instead (PacedLog).
    virtual void after(Duration delay, std::function<void()> block);
    static std::shared_ptr<LogPacing> makeDefault();
};

} // namespace platform
