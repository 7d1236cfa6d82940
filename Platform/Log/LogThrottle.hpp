#pragma once

#include "Platform/Log/InstalledBackend.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// The time that paces throttled log lines: the steady clock, unless a test installs another.
class LogPacingClock : public InstalledBackend<LogPacingClock> {
public:
    virtual ~LogPacingClock() = default;
    virtual std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }
    static std::shared_ptr<LogPacingClock> makeDefault() { return std::make_shared<LogPacingClock>(); }
};

// Paces a log line that someone outside can cause at will (a peer's dropped messages, its silent
// connections) to one an interval at most: a peer must not fill the log. Every occurrence is counted;
// the line written says how many it speaks for, and whether their lines differed. What is held back
// is for the owner to write once the interval has passed or its cause ends (PacedLog does both). One
// owner at a time: the caller serializes its uses.
class LogThrottle {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit LogThrottle(Duration interval = std::chrono::seconds(1));

    // Counts one occurrence, whose line is `line`. Gives the line to write now, which also speaks for
    // the occurrences held back since the last line, or nothing when this one is held back.
    std::optional<std::string> admit(std::string line);

    // The line for the occurrences held back since the last line, if any, written now whatever the
    // time: for the end of what causes them.
    std::optional<std::string> takeHeldBack();
    // How long until the held-back occurrences may be written (zero: now); nothing when none are.
    std::optional<Duration> heldBackDueIn() const;

private:
    Duration m_interval;
    std::optional<std::chrono::steady_clock::time_point> m_lastLine;
    // The occurrences held back since the last line: their number, the first one's line and whether
    // any other line differed from it.
    std::size_t m_heldBack = 0;
    std::string m_firstHeldBack;
    bool m_heldBackDiffer = false;
};

} // namespace platform
