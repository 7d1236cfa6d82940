#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace QRVKTime {

// The domains a time display can work in: clock time, timecode, or bars and beats.
enum class TimeDomain { realTime, timecode, musical };

inline constexpr std::array<TimeDomain, 3> allTimeDomains { TimeDomain::realTime, TimeDomain::timecode,
    TimeDomain::musical };

// "Time", "Timecode", "Bars".
std::string rawValue(TimeDomain domain);
// Exactly one of the raw values, case-sensitive; anything else gives nothing.
std::optional<TimeDomain> timeDomainFromRawValue(std::string_view text);

} // namespace QRVKTime
