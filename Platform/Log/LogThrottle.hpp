#pragma once

#include "Platform/Log/InstalledBackend.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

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
// the line written says how many it speaks for. One owner at a time: the caller serializes its uses.
class LogThrottle {
public:
    explicit LogThrottle(std::chrono::steady_clock::duration interval = std::chrono::seconds(1));

    // Counts one occurrence. Gives how many occurrences a line written now speaks for (this one and
    // those held back since the last line), or nothing when the line is held back.
    std::optional<std::size_t> admit();

private:
    std::chrono::steady_clock::duration m_interval;
    std::optional<std::chrono::steady_clock::time_point> m_lastLine;
    std::size_t m_count = 0;
};

} // namespace platform
