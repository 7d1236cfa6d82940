/*
 * Implements CMTime arithmetic, comparison, scale conversion and formatting in 128-bit integers,
 * so that a 64-bit value times a 32-bit timescale cannot overflow before it is checked. kind()
 * sorts each time into invalid, the two infinities, indefinite or numeric. Each operation settles
 * the non-numeric cases from those kinds first. Numeric sums pass through fitted(), which halves
 * the timescale until the value fits 64 bits and the timescale fits maxTimescale, marking the
 * result rounded when it halves. CMTimeRange builds its checks on the same ordering and addition.
 */
#include "Platform/Media/CMTime.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <sstream>

namespace platform {

namespace {

    using Wide = __int128;

    constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

    bool fitsInt64(Wide value)
    {
        return value >= kInt64Min && value <= kInt64Max;
    }

    // numerator / denominator rounded to the nearest integer, halves away from zero. denominator > 0.
    Wide divideRounded(Wide numerator, Wide denominator)
    {
        // Division truncates toward zero. Example: −7 / 2 gives quotient −3 and remainder −1; the
        // remainder's magnitude 1 doubled is 2 ≥ 2, so the quotient moves away from zero to −4.
        Wide quotient = numerator / denominator;
        Wide remainder = numerator % denominator;
        if (remainder < 0)
            remainder = -remainder;
        if (remainder * 2 >= denominator)
            quotient += numerator < 0 ? -1 : 1;
        return quotient;
    }

    CMTime infinityWithSign(bool negative)
    {
        return negative ? CMTime::negativeInfinityTime() : CMTime::positiveInfinityTime();
    }

    // value / timescale as a time, halving the timescale (rounded) until the value fits 64 bits.
    CMTime fitted(Wide value, Wide timescale, std::int64_t epoch, bool rounded)
    {
        // Example: value 2^64 at timescale 4 halves to 2^63 at 2, which still exceeds the int64
        // maximum, then to 2^62 at 1, which fits and is marked rounded.
        while (!fitsInt64(value) || timescale > CMTime::maxTimescale) {
            // A timescale of 1 cannot be halved further, so a value still too large becomes an
            // infinity of its sign.
            if (timescale <= 1)
                return infinityWithSign(value < 0);
            value = divideRounded(value, 2);
            timescale /= 2;
            rounded = true;
        }
        // The loop has left the value within 64 bits and the timescale at most maxTimescale, so
        // both casts keep their values.
        CMTime time { static_cast<std::int64_t>(value), static_cast<std::int32_t>(timescale), CMTime::valid, epoch };
        if (rounded)
            time.flags |= CMTime::hasBeenRounded;
        return time;
    }

    // The order of these enumerators is the order operator<=> gives to times of different kinds.
    enum class Kind { invalid, negativeInfinity, numeric, positiveInfinity, indefinite };

    Kind kind(const CMTime& time)
    {
        if (!time.isValid())
            return Kind::invalid;
        // Indefinite is tested before the infinities, so a time carrying several special flags
        // counts as indefinite.
        if (time.isIndefinite())
            return Kind::indefinite;
        if (time.isPositiveInfinity())
            return Kind::positiveInfinity;
        if (time.isNegativeInfinity())
            return Kind::negativeInfinity;
        // A time flagged valid with no special flag but a timescale of 0 or less, as the braced
        // form can build, is treated as invalid.
        if (time.timescale <= 0)
            return Kind::invalid;
        return Kind::numeric;
    }

    // lhs + sign × rhs.
    CMTime combine(const CMTime& lhs, const CMTime& rhs, int sign)
    {
        auto left = kind(lhs);
        auto right = kind(rhs);
        if (left == Kind::invalid || right == Kind::invalid)
            return CMTime::invalid();
        if (left == Kind::indefinite || right == Kind::indefinite)
            return CMTime::indefiniteTime();
        // Gives the direction of an infinite operand after applying the sign. Example: +∞ − +∞
        // yields 1 on the left and −1 on the right; they differ, so the result is indefinite.
        auto infinitySign = [](Kind k, int s) {
            return k == Kind::positiveInfinity ? s : k == Kind::negativeInfinity ? -s : 0;
        };
        int leftInfinity = infinitySign(left, 1);
        int rightInfinity = infinitySign(right, sign);
        if (leftInfinity != 0 && rightInfinity != 0 && leftInfinity != rightInfinity)
            return CMTime::indefiniteTime();
        // One infinite side, or two infinities of the same direction, give that infinity whatever
        // the other side is.
        if (leftInfinity != 0 || rightInfinity != 0)
            return infinityWithSign((leftInfinity != 0 ? leftInfinity : rightInfinity) < 0);
        // Epochs matter only once both sides are finite numbers; infinities ignore them.
        if (lhs.epoch != rhs.epoch)
            return CMTime::invalid();

        const Wide a = lhs.timescale;
        const Wide b = rhs.timescale;
        // Dividing by the gcd before multiplying keeps the product small. Example: 1/2 + 1/3 gives
        // an lcm of 6 and a value of 3 + 2 = 5, the exact result 5/6.
        const Wide lcm = a / std::gcd(lhs.timescale, rhs.timescale) * b;
        if (lcm <= CMTime::maxTimescale) {
            Wide value = Wide(lhs.value) * (lcm / a) + sign * Wide(rhs.value) * (lcm / b);
            // A rounded operand makes the result rounded even when this sum itself is exact.
            bool rounded = (lhs.flags | rhs.flags) & CMTime::hasBeenRounded;
            return fitted(value, lcm, lhs.epoch, rounded);
        }
        // No common timescale: work in the finer of the two and round the other side into it.
        const Wide scale = std::max(a, b);
        Wide value = divideRounded(Wide(lhs.value) * scale, a) + sign * divideRounded(Wide(rhs.value) * scale, b);
        return fitted(value, scale, lhs.epoch, true);
    }

} // namespace

CMTime CMTime::make(std::int64_t value, std::int32_t timescale)
{
    // A timescale of 0 or less cannot form a ratio.
    if (timescale <= 0)
        return invalid();
    return { value, timescale, valid, 0 };
}

CMTime CMTime::makeWithSeconds(double seconds, std::int32_t preferredTimescale)
{
    if (preferredTimescale <= 0 || std::isnan(seconds))
        return invalid();
    if (std::isinf(seconds))
        return infinityWithSign(seconds < 0);
    // Below 2^62 a double converts to 64 bits safely.
    constexpr double limit = 4.6e18;
    double timescale = preferredTimescale;
    bool rounded = false;
    while (true) {
        double scaled = seconds * timescale;
        if (std::fabs(scaled) < limit) {
            double nearest = std::round(scaled);
            CMTime time { static_cast<std::int64_t>(nearest), static_cast<std::int32_t>(timescale), valid, 0 };
            // Example: 2.5 s at timescale 1 scales to 2.5; std::round gives 3, which differs from
            // 2.5, so the time is flagged rounded.
            if (rounded || nearest != scaled)
                time.flags |= hasBeenRounded;
            return time;
        }
        if (timescale <= 1)
            return infinityWithSign(seconds < 0);
        // floor keeps the timescale whole; an odd 3 becomes 1.
        timescale = std::floor(timescale / 2);
        rounded = true;
    }
}

double CMTime::seconds() const
{
    switch (kind(*this)) {
    case Kind::numeric:
        return static_cast<double>(value) / static_cast<double>(timescale);
    case Kind::positiveInfinity:
        return std::numeric_limits<double>::infinity();
    case Kind::negativeInfinity:
        return -std::numeric_limits<double>::infinity();
    case Kind::invalid:
    case Kind::indefinite:
        break;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

CMTime CMTime::convertScale(std::int32_t newTimescale) const
{
    // Infinite, indefinite and invalid times are returned unchanged, flags and all.
    if (kind(*this) != Kind::numeric)
        return *this;
    if (newTimescale <= 0)
        return invalid();
    Wide scaled = Wide(value) * newTimescale;
    Wide converted = divideRounded(scaled, timescale);
    // Example: 1/3 to timescale 10 scales to 10; rounding 10/3 gives 3, and 3 × 3 = 9 ≠ 10, so the
    // result 3/10 is flagged rounded.
    bool rounded = (flags & hasBeenRounded) || converted * timescale != scaled;
    // The epoch is not carried onto the infinity.
    if (!fitsInt64(converted))
        return infinityWithSign(converted < 0);
    CMTime time { static_cast<std::int64_t>(converted), newTimescale, valid, epoch };
    if (rounded)
        time.flags |= hasBeenRounded;
    return time;
}

CMTime operator-(const CMTime& lhs, const CMTime& rhs)
{
    return combine(lhs, rhs, -1);
}

CMTime operator+(const CMTime& lhs, const CMTime& rhs)
{
    return combine(lhs, rhs, 1);
}

std::strong_ordering operator<=>(const CMTime& lhs, const CMTime& rhs)
{
    auto left = kind(lhs);
    auto right = kind(rhs);
    // Times of different kinds order by kind alone, and two non-numeric times of the same kind
    // compare equal.
    if (left != right || left != Kind::numeric)
        return left <=> right;
    // The epoch decides before the value does, so any time of an earlier epoch orders first.
    if (lhs.epoch != rhs.epoch)
        return lhs.epoch <=> rhs.epoch;
    // Cross-multiplying in 128 bits compares exactly. Example: 1/2 against 300/600 gives 600
    // against 600, so they are equal.
    Wide a = Wide(lhs.value) * rhs.timescale;
    Wide b = Wide(rhs.value) * lhs.timescale;
    return a < b ? std::strong_ordering::less : a > b ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::string CMTime::description() const
{
    switch (kind(*this)) {
    case Kind::invalid:
        return "{INVALID}";
    case Kind::indefinite:
        return "{INDEFINITE}";
    case Kind::positiveInfinity:
        return "{+INFINITY}";
    case Kind::negativeInfinity:
        return "{-INFINITY}";
    case Kind::numeric:
        break;
    }
    std::ostringstream text;
    text << '{' << value << '/' << timescale << " = " << seconds();
    // Epoch 0 is left out of the text.
    if (epoch != 0)
        text << ", epoch " << epoch;
    text << '}';
    return text.str();
}

std::ostream& operator<<(std::ostream& stream, const CMTime& time)
{
    return stream << time.description();
}

bool CMTimeRange::isValid() const
{
    // Through the kind ordering, a −∞ duration counts as below zero and makes the range invalid,
    // while +∞ and indefinite durations pass.
    return start.isValid() && duration.isValid() && duration.epoch == 0 && !(duration < CMTime::zero());
}

bool CMTimeRange::containsTime(const CMTime& time) const
{
    if (!isValid() || !time.isNumeric())
        return false;
    // The end is excluded. Example: a range starting at 1/1 lasting 2/1 holds 1 and 2.5 but not 3.
    return start <= time && time < end();
}

} // namespace platform
