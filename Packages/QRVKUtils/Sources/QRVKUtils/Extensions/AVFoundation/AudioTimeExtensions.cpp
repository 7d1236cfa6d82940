/*
 * Implements host-tick and sample-time arithmetic on audio times. Seconds become host ticks
 * through the seconds per tick. Each step that could leave a 64-bit range goes through a helper
 * that clamps or orders its operands: casting a double, adding samples, moving host ticks and
 * subtracting host times. offset backs the + and - operators, and extrapolateTimeShimmed fills one
 * missing part from an anchor that has both.
 */
#include "QRVKUtils/Extensions/AVFoundation/AudioTimeExtensions.hpp"

#include "QRVKUtils/Definitions/HostTime.hpp"

#include "Platform/Dispatch/HostClock.hpp"

#include <cmath>
#include <limits>

namespace QRVKUtils {

namespace {

    constexpr double twoTo63 = 9223372036854775808.0;
    constexpr double twoTo64 = 18446744073709551616.0;

    // A double to a signed 64-bit count, truncated toward zero; the cast itself would be undefined
    // for NaN or out-of-range values, so those become 0 or the nearest end of the range.
    std::int64_t truncatedInt64(double value)
    {
        if (std::isnan(value))
            return 0;
        // 2^63 itself is just past the largest count, so it saturates; -2^63 is exact and casts as
        // it is.
        if (value >= twoTo63)
            return std::numeric_limits<std::int64_t>::max();
        if (value < -twoTo63)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(value);
    }

    std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
    {
        std::int64_t sum;
        // Overflow can only happen in the direction of b's sign, which picks the end to stop at.
        if (__builtin_add_overflow(a, b, &sum))
            return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        return sum;
    }

    // `hostTime` moved by `ticks` (truncated toward zero), stopping at 0 and at the largest count.
    std::uint64_t addingTicks(std::uint64_t hostTime, double ticks)
    {
        if (std::isnan(ticks))
            return hostTime;
        double magnitude = std::trunc(std::fabs(ticks));
        // Infinity and anything at or beyond 2^64 ticks become the largest count. Example:
        // hostTime 100 and ticks -250.7 give count 250, which is more than 100, so the result is
        // 0.
        std::uint64_t count = magnitude >= twoTo64 ? UINT64_MAX : static_cast<std::uint64_t>(magnitude);
        if (ticks >= 0)
            return UINT64_MAX - hostTime < count ? UINT64_MAX : hostTime + count;
        return count > hostTime ? 0 : hostTime - count;
    }

    double ticksOf(double seconds)
    {
        return seconds / machTimeSecondsPerTick();
    }

    // (a - b) in seconds, computed without wrapping for either order.
    double hostTimeDifference(std::uint64_t a, std::uint64_t b)
    {
        return a >= b ? static_cast<double>(a - b) * machTimeSecondsPerTick()
                      : -static_cast<double>(b - a) * machTimeSecondsPerTick();
    }

} // namespace

platform::AudioTime audioTimeNow()
{
    return platform::AudioTime::withHostTime(platform::HostClock::now());
}

platform::AudioTime offset(const platform::AudioTime& time, double seconds)
{
    // Computed only in the branches whose sample time is valid. Example: rate 44100 and 0.5 s add
    // 22050 samples; -0.00001 s gives -0.441, which truncates to no move.
    auto movedSample = [&] { return saturatingAdd(time.sampleTime(), truncatedInt64(time.sampleRate() * seconds)); };
    if (time.isSampleTimeValid() && time.isHostTimeValid())
        return platform::AudioTime::withHostTime(
            addingTicks(time.hostTime(), ticksOf(seconds)), movedSample(), time.sampleRate());
    if (time.isHostTimeValid())
        return platform::AudioTime::withHostTime(addingTicks(time.hostTime(), ticksOf(seconds)));
    if (time.isSampleTimeValid())
        return platform::AudioTime::withSampleTime(movedSample(), time.sampleRate());
    return time;
}

std::optional<double> timeIntervalSince(const platform::AudioTime& time, const platform::AudioTime& other)
{
    // Host times are preferred. The sample path divides by time's rate only, whatever other's rate
    // is.
    if (time.isHostTimeValid() && other.isHostTimeValid())
        return hostTimeDifference(time.hostTime(), other.hostTime());
    if (time.isSampleTimeValid() && other.isSampleTimeValid()) {
        // Sample times near the ends of the range would overflow a plain subtraction.
        double difference = static_cast<double>(time.sampleTime()) - static_cast<double>(other.sampleTime());
        return difference / time.sampleRate();
    }
    return std::nullopt;
}

platform::AudioTime extrapolateTimeShimmed(const platform::AudioTime& time, const platform::AudioTime& anchor)
{
    bool sampleAtAnchorRate = time.isSampleTimeValid() && time.sampleRate() == anchor.sampleRate();
    if (!time.isHostTimeValid() && !sampleAtAnchorRate)
        return time;
    if (time.isHostTimeValid() && time.isSampleTimeValid())
        return time;
    if (!anchor.isHostTimeValid() || !anchor.isSampleTimeValid())
        return time;
    // For a host-only time, its distance from the anchor in seconds, rounded to whole samples, is
    // added to the anchor's sample time. Example: 0.01 s after the anchor at 48000 Hz adds 480
    // samples, so an anchor sample of 1000 gives 1480.
    if (time.isHostTimeValid()) {
        double seconds = hostTimeDifference(time.hostTime(), anchor.hostTime());
        auto samples = truncatedInt64(std::round(seconds * anchor.sampleRate()));
        return platform::AudioTime::withHostTime(
            time.hostTime(), saturatingAdd(anchor.sampleTime(), samples), anchor.sampleRate());
    }
    // For a sample-only time at the anchor's rate, the sample distance in seconds moves the
    // anchor's host time, truncated to whole ticks.
    double seconds
        = (static_cast<double>(time.sampleTime()) - static_cast<double>(anchor.sampleTime())) / anchor.sampleRate();
    return platform::AudioTime::withHostTime(
        addingTicks(anchor.hostTime(), ticksOf(seconds)), time.sampleTime(), anchor.sampleRate());
}

double toSeconds(const platform::AudioTime& time, std::uint64_t hostTime)
{
    if (!time.isHostTimeValid())
        return 0;
    // Signed: a later `hostTime` gives a negative interval instead of an unsigned wrap.
    if (time.hostTime() >= hostTime)
        return platform::AudioTime::secondsForHostTime(time.hostTime() - hostTime);
    return -platform::AudioTime::secondsForHostTime(hostTime - time.hostTime());
}

platform::AudioTime secondsToAudioTime(std::uint64_t hostTime, double seconds)
{
    auto timebase = platform::HostClock::timebase();
    // The timebase gives nanoseconds per tick as numer / denom. Example: 125 / 3 is about 41.67
    // ns, so 1 second becomes 24,000,000 ticks.
    double secondsPerTick = static_cast<double>(timebase.numer) / static_cast<double>(timebase.denom) / 1e9;
    return platform::AudioTime::withHostTime(addingTicks(hostTime, seconds / secondsPerTick));
}

} // namespace QRVKUtils

namespace platform {

AudioTime operator+(const AudioTime& time, double seconds)
{
    return QRVKUtils::offset(time, seconds);
}

AudioTime operator-(const AudioTime& time, double seconds)
{
    // Negation happens on the double, so subtracting a negative number moves forward.
    return QRVKUtils::offset(time, -seconds);
}

} // namespace platform
