#include "QRVKUtils/Definitions/HostTime.hpp"

#include <cmath>

namespace QRVKUtils {

HostTimeConversion::HostTimeConversion(platform::HostTimebase timebase)
    // Each factor is its own division, as the system computes them; their product is 1 only up
    // to rounding.
    : secondsPerTick(static_cast<double>(timebase.numer) / static_cast<double>(timebase.denom) * 1e-9)
    , ticksPerSecond(static_cast<double>(timebase.denom) / static_cast<double>(timebase.numer) * 1e9)
{
}

std::uint64_t HostTimeConversion::convertedToHostTime(double seconds) const
{
    double ticks = seconds / secondsPerTick;
    // Guarded rather than trapping: a cast of NaN or of an out-of-range double is undefined.
    if (!(ticks > 0))
        return 0;
    if (ticks >= 18446744073709551616.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(ticks);
}

double HostTimeConversion::hostTimeConvertedToTimeInterval(std::uint64_t hostTime) const
{
    return static_cast<double>(hostTime) / ticksPerSecond;
}

namespace {

    const HostTimeConversion& systemConversion()
    {
        static const HostTimeConversion conversion(platform::HostClock::timebase());
        return conversion;
    }

} // namespace

double machTimeSecondsPerTick()
{
    return systemConversion().secondsPerTick;
}

double machTimeTicksPerSecond()
{
    return systemConversion().ticksPerSecond;
}

std::uint64_t convertedToHostTime(double seconds)
{
    return systemConversion().convertedToHostTime(seconds);
}

double hostTimeConvertedToTimeInterval(std::uint64_t hostTime)
{
    return systemConversion().hostTimeConvertedToTimeInterval(hostTime);
}

double timeInterval(std::int64_t seconds, std::int64_t attoseconds)
{
    return static_cast<double>(seconds) + static_cast<double>(attoseconds) / 1e18;
}

} // namespace QRVKUtils
