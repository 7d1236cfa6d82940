#pragma once

#include "QRVKTime/RealTimeDomain.hpp"
#include "QRVKTime/TimeDomain.hpp"
#include "QRVKTime/TimecodeDomain.hpp"

#include <optional>
#include <string>

namespace QRVKTime {

// Keeps one transport position as seconds since the timeline start (`realTime`) and as the
// absolute timecode (`timecode`), and shows it in the primary domain. Writing `timecode` or
// `realTime` directly bypasses the keeping in step.
class TimeFormatter {
public:
    explicit TimeFormatter(TimeDomain primaryDomain);

    TimeDomain primaryDomain() const { return m_primaryDomain; }
    void setPrimaryDomain(TimeDomain domain) { m_primaryDomain = domain; }
    const TimecodeDomain& timecode() const { return m_timecode; }
    TimecodeDomain& timecode() { return m_timecode; }
    void setTimecode(const TimecodeDomain& domain) { m_timecode = domain; }
    const RealTimeDomain& realTime() const { return m_realTime; }
    RealTimeDomain& realTime() { return m_realTime; }
    void setRealTime(const RealTimeDomain& domain) { m_realTime = domain; }

    // Seconds since the start; the master follows (never below zero).
    void updateElapsedTime(double elapsedTime);
    // An absolute position, kept no earlier than the start.
    void updatePosition(const Timecode& position);
    void updatePosition(double seconds);
    // Moves the start (nothing: no start); the master moves up to it when it lies before it. The
    // elapsed seconds are not recomputed.
    void updateStart(std::optional<double> seconds);
    void updateStartTimecode(const std::optional<Timecode>& start);
    // Changes the rate and keeps the elapsed time since the start.
    void updateFrameRate(FrameRate rate, bool preservingValuesIfPossible);

    // The position in the primary domain: 01:15.500, a timecode text, or nothing for bars.
    std::string primaryString() const;
    // An absolute time in the primary domain, without milliseconds.
    std::string primaryString(double seconds) const;

private:
    double startSeconds() const;

    TimeDomain m_primaryDomain;
    TimecodeDomain m_timecode { false };
    RealTimeDomain m_realTime;
};

} // namespace QRVKTime
