#pragma once

#include "Platform/Dispatch/LogPacing.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// Paces a log line that someone outside can cause at will (a peer's dropped messages, its silent
// connections) to one an interval at most: a peer must not fill the log. Every occurrence is counted;
// the line written says how many it speaks for, and whether their lines differed. What is held back
// is for the owner to write once the interval has passed or its cause ends (PacedLog does both). The
// owner gives the time (LogPacing's). One owner at a time: the caller serializes its uses.
class LogThrottle {
public:
    using Duration = LogPacing::Duration;
    using TimePoint = LogPacing::Clock::time_point;

    explicit LogThrottle(Duration interval = std::chrono::seconds(1));

    // Counts one occurrence at `now`, whose line is `line`. Gives the line to write now, which also
    // speaks for the occurrences held back since the last line, or nothing when this one is held back.
    std::optional<std::string> admit(std::string line, TimePoint now);

    // The line for the occurrences held back since the last line, if any, written at `now` whatever
    // the time: for the end of what causes them. Where it throws (short of memory), nothing changed.
    std::optional<std::string> takeHeldBack(TimePoint now);
    // How long after `now` the held-back occurrences may be written (zero: now); nothing when none are.
    std::optional<Duration> heldBackDueIn(TimePoint now) const;

private:
    Duration m_interval;
    std::optional<TimePoint> m_lastLine;
    // The occurrences held back since the last line: their number, the first one's line and whether
    // any other line differed from it.
    std::size_t m_heldBack = 0;
    std::string m_firstHeldBack;
    bool m_heldBackDiffer = false;
};

} // namespace platform
