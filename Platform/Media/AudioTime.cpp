/*
 * Builds AudioTime values through named constructors that set only the parts they are given and
 * mark those parts valid. It converts between host clock ticks and seconds with the HostClock
 * timebase, where ticks × numer / denom gives nanoseconds. It also formats a time for text and
 * streams.
 */
#include "Platform/Media/AudioTime.hpp"

#include "Platform/Dispatch/HostClock.hpp"

#include <sstream>

namespace platform {

AudioTime AudioTime::withHostTime(std::uint64_t hostTime)
{
    AudioTime time;
    time.m_hostTime = hostTime;
    time.m_hostTimeValid = true;
    return time;
}

AudioTime AudioTime::withSampleTime(std::int64_t sampleTime, double sampleRate)
{
    AudioTime time;
    time.m_sampleTime = sampleTime;
    time.m_sampleRate = sampleRate;
    time.m_sampleTimeValid = true;
    return time;
}

AudioTime AudioTime::withHostTime(std::uint64_t hostTime, std::int64_t sampleTime, double sampleRate)
{
    // Starts from the sample-time form so that both parts come out valid.
    AudioTime time = withSampleTime(sampleTime, sampleRate);
    time.m_hostTime = hostTime;
    time.m_hostTimeValid = true;
    return time;
}

double AudioTime::secondsForHostTime(std::uint64_t hostTime)
{
    auto timebase = HostClock::timebase();
    // Example: with a timebase of 125/3, 24 ticks give 24 × 125 / 3 = 1000 ns, which is 1e-6 s.
    return static_cast<double>(hostTime) * timebase.numer / timebase.denom * 1e-9;
}

std::uint64_t AudioTime::hostTimeForSeconds(double seconds)
{
    auto timebase = HostClock::timebase();
    double ticks = seconds * 1e9 * timebase.denom / timebase.numer;
    // Written as !(ticks > 0) so that NaN, as well as zero and negative seconds, gives 0.
    if (!(ticks > 0))
        return 0;
    // 2^64 as a double; anything at or above it saturates, because converting an out-of-range
    // double to an integer is undefined behaviour.
    if (ticks >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(ticks);
}

std::string AudioTime::description() const
{
    std::ostringstream text;
    text << "<AudioTime";
    if (m_hostTimeValid)
        text << " host " << m_hostTime;
    if (m_sampleTimeValid)
        text << " sample " << m_sampleTime << " @ " << m_sampleRate << " Hz";
    text << ">";
    return text.str();
}

std::ostream& operator<<(std::ostream& stream, const AudioTime& time)
{
    return stream << time.description();
}

} // namespace platform
