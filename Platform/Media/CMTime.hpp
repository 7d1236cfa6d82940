#pragma once

#include <compare>
#include <cstdint>
#include <ostream>
#include <string>

namespace platform {

// A media time as a rational number of seconds: `value` / `timescale`, with flags for the
// special values (invalid, infinities, indefinite) and an epoch that separates loops of a timeline.
// Arithmetic is exact where the result fits; otherwise it rounds and sets `hasBeenRounded`.
struct CMTime {
    enum Flags : std::uint32_t {
        valid = 1u << 0,
        hasBeenRounded = 1u << 1,
        positiveInfinity = 1u << 2,
        negativeInfinity = 1u << 3,
        indefinite = 1u << 4,
    };

    // The largest timescale a time may carry.
    static constexpr std::int32_t maxTimescale = 0x7fffffff;

    std::int64_t value = 0;
    std::int32_t timescale = 0;
    std::uint32_t flags = 0;
    std::int64_t epoch = 0;

    // value / timescale; an invalid timescale (0 or less) gives an invalid time.
    static CMTime make(std::int64_t value, std::int32_t timescale);
    // `seconds` rounded to the nearest tick of `preferredTimescale`. Not-a-number gives an invalid
    // time and the infinities give the infinite times. When the value does not fit, the timescale is
    // halved until it does (rounded); a value too large for any timescale gives an infinite time.
    static CMTime makeWithSeconds(double seconds, std::int32_t preferredTimescale);

    static CMTime invalid() { return {}; }
    static CMTime zero() { return { 0, 1, valid, 0 }; }
    static CMTime positiveInfinityTime() { return { 0, 0, valid | positiveInfinity, 0 }; }
    static CMTime negativeInfinityTime() { return { 0, 0, valid | negativeInfinity, 0 }; }
    static CMTime indefiniteTime() { return { 0, 0, valid | indefinite, 0 }; }

    bool isValid() const { return (flags & valid) != 0; }
    bool isNumeric() const { return isValid() && (flags & (positiveInfinity | negativeInfinity | indefinite)) == 0; }
    bool isPositiveInfinity() const { return isValid() && (flags & positiveInfinity) != 0; }
    bool isNegativeInfinity() const { return isValid() && (flags & negativeInfinity) != 0; }
    bool isIndefinite() const { return isValid() && (flags & indefinite) != 0; }
    bool hasBeenRoundedFlag() const { return (flags & hasBeenRounded) != 0; }

    // Seconds as a double: not-a-number for invalid and indefinite times, ±infinity for the infinities.
    double seconds() const;

    // The same time in another timescale, rounded to the nearest tick.
    CMTime convertScale(std::int32_t newTimescale) const;

    // Exact when the two timescales have a least common multiple that is a valid timescale;
    // otherwise in the larger timescale, rounded. Invalid when either side is invalid or the epochs
    // differ; infinities and indefinite times combine as in real arithmetic (∞ − ∞ is indefinite).
    friend CMTime operator-(const CMTime& lhs, const CMTime& rhs);
    friend CMTime operator+(const CMTime& lhs, const CMTime& rhs);

    // Orders by value: −∞ < numbers < +∞ < indefinite < invalid; numbers of an earlier epoch first.
    friend std::strong_ordering operator<=>(const CMTime& lhs, const CMTime& rhs);
    // Same time, regardless of timescale (1/2 == 300/600).
    friend bool operator==(const CMTime& lhs, const CMTime& rhs) { return (lhs <=> rhs) == 0; }

    // "{value/timescale = seconds}", or "{INVALID}", "{+INFINITY}", "{-INFINITY}", "{INDEFINITE}".
    std::string description() const;
};

std::ostream& operator<<(std::ostream& stream, const CMTime& time);

// A span of media time: a start and a duration.
struct CMTimeRange {
    CMTime start;
    CMTime duration;

    static CMTimeRange make(CMTime start, CMTime duration) { return { start, duration }; }
    static CMTimeRange fromTimeToTime(CMTime start, CMTime end) { return { start, end - start }; }
    static CMTimeRange invalid() { return {}; }
    static CMTimeRange zero() { return { CMTime::zero(), CMTime::zero() }; }

    // Both times valid, the duration's epoch 0 and the duration not negative.
    bool isValid() const;
    CMTime end() const { return start + duration; }
    // Whether `time` lies in [start, end).
    bool containsTime(const CMTime& time) const;

    bool operator==(const CMTimeRange&) const = default;
};

} // namespace platform
