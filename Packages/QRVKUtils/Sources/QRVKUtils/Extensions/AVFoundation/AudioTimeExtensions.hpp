#pragma once

#include "Platform/Media/AudioTime.hpp"

#include <concepts>
#include <cstdint>
#include <optional>

// Arithmetic on audio times for the transport clocks: the current time, moving a time by seconds,
// the interval between two times and filling in a missing part from an anchor. Host-tick
// arithmetic saturates at the ends of its range instead of wrapping.
namespace QRVKUtils {

// A time with only a host time: the host clock now.
platform::AudioTime audioTimeNow();

// The time moved by `seconds` (negative moves back): both parts when both are valid, else the
// valid one; a time with neither part comes back unchanged. Sample offsets are truncated toward
// zero; a host time moved below zero stays at zero.
platform::AudioTime offset(const platform::AudioTime& time, double seconds);

// Seconds from `other` to `time`, positive when `time` is later: from the host times when both
// have one, else from the sample times at `time`'s rate, else nothing.
std::optional<double> timeIntervalSince(const platform::AudioTime& time, const platform::AudioTime& other);

// `time` with its missing part filled in from an anchor that has both parts; `time` itself when
// it has both, when the anchor lacks one, or when its sample time is at another rate.
platform::AudioTime extrapolateTimeShimmed(const platform::AudioTime& time, const platform::AudioTime& anchor);

// Seconds from `hostTime` to the time's host time (negative when `hostTime` is later); 0 for a
// time without a valid host time.
double toSeconds(const platform::AudioTime& time, std::uint64_t hostTime);

// A time with only a host time: `hostTime` plus `seconds` in ticks, truncated toward zero, on the
// host clock's timebase read afresh. Negative seconds move back, stopping at zero.
platform::AudioTime secondsToAudioTime(std::uint64_t hostTime, double seconds);

} // namespace QRVKUtils

// The operators live beside the type so that argument-dependent lookup finds them everywhere.
namespace platform {

AudioTime operator+(const AudioTime& time, double seconds);
AudioTime operator-(const AudioTime& time, double seconds);

// Whole seconds; negated as doubles, so subtracting the most negative integer cannot overflow.
template <std::integral Integer> AudioTime operator+(const AudioTime& time, Integer seconds)
{
    return QRVKUtils::offset(time, static_cast<double>(seconds));
}
template <std::integral Integer> AudioTime operator-(const AudioTime& time, Integer seconds)
{
    return QRVKUtils::offset(time, -static_cast<double>(seconds));
}

} // namespace platform
