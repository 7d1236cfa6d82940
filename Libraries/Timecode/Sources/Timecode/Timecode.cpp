/*
 * Converts between timecode labels (days, hours, minutes, seconds, frames, sub-frames) and
 * positions counted in sub-frames, from which frame counts, real times, exact fractions, text and
 * ordering are derived. Each method first builds a Counting from its Properties, then maps a label
 * to a position with labelFrames or labelSubFrames and back with labelOf, which puts the
 * drop-frame skips back in. Positions lie in [0, limitSubFrames()); overloads without a Validation
 * throw TimecodeError when input falls outside it, while those taking one clamp or wrap. Sums and
 * cross products use 128-bit integers so 64-bit fields cannot overflow them.
 */
#include "Timecode/Timecode.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace timecode {

namespace {

    // Wide enough for any label made of 64-bit fields times frames per day, and for cross products
    // of two exact times.
    using Wide = __int128;

    // Everything the label arithmetic of one set of properties needs, worked out once.
    struct Counting {
        std::int64_t fps; // labels per timecode second
        std::int64_t drop; // labels skipped at each minute not divisible by ten
        std::int64_t framesPerTenMinutes;
        // At 29.97 drop (fps 30, drop 2) this is 1798, and framesPerTenMinutes is 18000 - 18 =
        // 17982.
        std::int64_t framesPerMinute; // in a minute that drops
        std::int64_t limitDays;
        // Exclusive upper bound of frame positions: 144 × 17982 = 2589408 at 29.97 drop under a
        // 24-hour limit.
        std::int64_t limitFrames;
        // Sub-frames per frame, at least 1 so that every division and modulo by it is defined.
        std::int64_t base;
        Fraction rate;

        Wide limitSubFrames() const { return Wide(limitFrames) * base; }
    };

    Counting counting(const Properties& properties)
    {
        Counting k {};
        k.fps = timecodeFramesPerSecond(properties.frameRate);
        k.drop = framesDroppedPerMinute(properties.frameRate);
        k.framesPerTenMinutes = 600 * k.fps - 9 * k.drop;
        k.framesPerMinute = 60 * k.fps - k.drop;
        // Any limit other than max24Hours allows 100 days.
        k.limitDays = properties.upperLimit == UpperLimit::max24Hours ? 1 : 100;
        // A day is 144 ten-minute blocks; drop-frame counting repeats exactly in each block.
        k.limitFrames = 144 * k.framesPerTenMinutes * k.limitDays;
        k.base = std::max(1, properties.subFramesBase);
        k.rate = rate(properties.frameRate);
        return k;
    }

    // Rounds toward negative infinity, unlike C++ division: -1 / 10 gives 0 with remainder -1, so
    // the quotient becomes -1. Negative minutes therefore still count the right number of
    // ten-minute exemptions.
    Wide floorDivide(Wide a, Wide b)
    {
        Wide quotient = a / b;
        if (a % b != 0 && ((a < 0) != (b < 0)))
            --quotient;
        return quotient;
    }

    // Counts every label as if none were skipped, then subtracts drop for each elapsed minute not
    // divisible by ten. At 29.97 drop, 00:01:00;02 is 1802 raw labels, minus 2 for minute 1,
    // giving frame 1800. Fields are not range-checked, so out-of-range or negative fields still
    // give a position.
    Wide labelFrames(const Components& c, const Counting& k)
    {
        Wide minutes = Wide(c.days) * 1440 + Wide(c.hours) * 60 + c.minutes;
        Wide frames = (minutes * 60 + c.seconds) * k.fps + c.frames;
        if (k.drop > 0)
            frames -= Wide(k.drop) * (minutes - floorDivide(minutes, 10));
        return frames;
    }

    Wide labelSubFrames(const Components& c, const Counting& k)
    {
        return labelFrames(c, k) * k.base + c.subFrames;
    }

    // The label of a position in [0, limit) counted in sub-frames.
    Components labelOf(Wide totalSubFrames, const Counting& k)
    {
        // The caller must pass a position in [0, limit); a negative one would give negative
        // fields.
        auto frames = static_cast<std::int64_t>(totalSubFrames / k.base);
        Components c;
        c.subFrames = static_cast<std::int64_t>(totalSubFrames % k.base);
        if (k.drop > 0) {
            // Put the skipped labels back so the count reads as a plain count of labels.
            std::int64_t blocks = frames / k.framesPerTenMinutes;
            std::int64_t rest = frames % k.framesPerTenMinutes;
            frames += 9 * k.drop * blocks;
            // The first drop frames of a block belong to minute zero of that ten-minute block,
            // which skips nothing.
            if (rest > k.drop)
                frames += k.drop * ((rest - k.drop) / k.framesPerMinute);
        }
        c.frames = frames % k.fps;
        frames /= k.fps;
        c.seconds = frames % 60;
        frames /= 60;
        c.minutes = frames % 60;
        frames /= 60;
        c.hours = frames % 24;
        c.days = frames / 24;
        return c;
    }

    bool isSkippedLabel(const Components& c, const Counting& k)
    {
        // At 29.97 drop, 00:01:00;00 and 00:01:00;01 are skipped, while 00:10:00;00 is not.
        return k.drop > 0 && c.seconds == 0 && c.minutes % 10 != 0 && c.frames < k.drop;
    }

    const char* invalidField(const Components& c, const Counting& k)
    {
        // Fields are checked from days down, and only the first bad one is reported.
        if (c.days < 0 || c.days >= k.limitDays)
            return "days";
        if (c.hours < 0 || c.hours >= 24)
            return "hours";
        if (c.minutes < 0 || c.minutes >= 60)
            return "minutes";
        if (c.seconds < 0 || c.seconds >= 60)
            return "seconds";
        if (c.frames < 0 || c.frames >= k.fps)
            return "frames";
        if (c.subFrames < 0 || c.subFrames >= k.base)
            return "sub-frames";
        if (isSkippedLabel(c, k))
            return "frames (a label that drop-frame counting skips)";
        return nullptr;
    }

    std::string describe(const Components& c)
    {
        return std::to_string(c.days) + " " + std::to_string(c.hours) + ":" + std::to_string(c.minutes) + ":"
            + std::to_string(c.seconds) + ":" + std::to_string(c.frames) + "." + std::to_string(c.subFrames);
    }

    std::string describe(const Properties& p)
    {
        return std::string(stringValue(p.frameRate)) + " fps";
    }

    // C++ % keeps the sign of the dividend, so a wrapped -1 becomes -1 and is then moved to limit
    // - 1; clamping maps the same -1 to 0.
    Wide clampedOrWrapped(Wide total, const Counting& k, Validation rule)
    {
        Wide limit = k.limitSubFrames();
        if (rule == Validation::wrapping) {
            total %= limit;
            return total < 0 ? total + limit : total;
        }
        return std::clamp<Wide>(total, 0, limit - 1);
    }

    // A small allowance, in sub-frames, for a real time that lies a rounding error below a frame edge.
    constexpr long double kEdgeAllowance = 1e-4L;

    // Sub-frames at a real time or sample count given as exact frames in floating point.
    Wide subFramesAt(long double subFrames, const Counting& k, std::optional<Validation> rule)
    {
        const long double limit = static_cast<long double>(k.limitSubFrames());
        // Without a rule, NaN, infinities, negatives and positions at or past the limit all throw.
        if (!rule) {
            if (!std::isfinite(subFrames))
                throw TimecodeError("Timecode of a time that is not a number or infinite");
            long double whole = std::floor(subFrames + kEdgeAllowance);
            if (whole < 0)
                throw TimecodeError("Timecode of a negative time");
            if (whole >= limit)
                throw TimecodeError("Timecode past its upper limit");
            return Wide(static_cast<std::int64_t>(whole));
        }
        // NaN gives position 0 under both rules; under wrapping, infinities do too.
        if (std::isnan(subFrames))
            return 0;
        if (*rule == Validation::wrapping) {
            if (std::isinf(subFrames))
                return 0;
            long double wrapped = std::fmod(subFrames, limit);
            if (wrapped < 0)
                wrapped += limit;
            long double whole = std::floor(wrapped + kEdgeAllowance);
            // The allowance can lift a value just under the limit onto it, which wraps to 0.
            return whole >= limit ? 0 : Wide(static_cast<std::int64_t>(whole));
        }
        long double whole = std::floor(subFrames + kEdgeAllowance);
        // Written as a negated comparison so that negative infinity lands on 0 as well.
        if (!(whole > 0))
            return 0;
        if (whole >= limit)
            return k.limitSubFrames() - 1;
        return Wide(static_cast<std::int64_t>(whole));
    }

    long double subFramesPerSecond(const Counting& k)
    {
        // Sub-frames per second: 30000/1001 × 80 is about 2397.6.
        return static_cast<long double>(k.rate.numerator) * k.base / k.rate.denominator;
    }

    int digitCount(std::int64_t value)
    {
        int digits = 1;
        while (value >= 10) {
            value /= 10;
            ++digits;
        }
        return digits;
    }

    // Emits the digits least significant first, left-pads with zeros to width, then copies them
    // out reversed: value 5 at width 2 writes "05", while 123 at width 2 writes all three digits.
    char* writePadded(char* out, std::int64_t value, int width)
    {
        char reversed[24];
        int count = 0;
        auto rest = static_cast<std::uint64_t>(value);
        do {
            reversed[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        while (count < width)
            reversed[count++] = '0';
        while (count > 0)
            *out++ = reversed[--count];
        return out;
    }

    // Reads one field of digits; gives false for none or too many to hold.
    bool readField(std::string_view text, std::size_t& position, std::int64_t& value)
    {
        std::size_t start = position;
        value = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            // Stops at the nineteenth digit: 18 digits stay below 10^18, which cannot overflow
            // int64 in the multiply below.
            if (position - start >= 18)
                return false;
            value = value * 10 + (text[position] - '0');
            ++position;
        }
        return position > start;
    }

    bool expect(std::string_view text, std::size_t& position, std::string_view allowed)
    {
        if (position >= text.size() || allowed.find(text[position]) == std::string_view::npos)
            return false;
        ++position;
        return true;
    }

} // namespace

Timecode::Timecode(const Properties& properties)
    : m_properties(properties)
{
}

Timecode Timecode::fromComponents(const Components& components, const Properties& properties)
{
    auto k = counting(properties);
    if (const char* field = invalidField(components, k))
        throw TimecodeError("Invalid timecode " + describe(components) + " at " + describe(properties) + ": " + field
            + " out of range");
    return Timecode(components, properties);
}

// A valid label comes back unchanged. An invalid one goes through its position when wrapping or
// when the position falls outside the limit; otherwise each field is clamped on its own, so
// 00:75:00:00, whose position is inside a 24-hour limit, becomes 00:59:00:00 instead of carrying
// into the hours.
Timecode Timecode::fromComponents(const Components& components, const Properties& properties, Validation rule)
{
    auto k = counting(properties);
    if (!invalidField(components, k))
        return Timecode(components, properties);
    Wide total = labelSubFrames(components, k);
    if (rule == Validation::wrapping || total < 0 || total >= k.limitSubFrames())
        return Timecode(labelOf(clampedOrWrapped(total, k, rule), k), properties);
    Components c = components;
    c.days = std::clamp<std::int64_t>(c.days, 0, k.limitDays - 1);
    c.hours = std::clamp<std::int64_t>(c.hours, 0, 23);
    c.minutes = std::clamp<std::int64_t>(c.minutes, 0, 59);
    c.seconds = std::clamp<std::int64_t>(c.seconds, 0, 59);
    c.frames = std::clamp<std::int64_t>(c.frames, 0, k.fps - 1);
    c.subFrames = std::clamp<std::int64_t>(c.subFrames, 0, k.base - 1);
    // A skipped drop label moves to the minute's first real label: 00:01:00;00 at 29.97 drop
    // becomes 00:01:00;02.
    if (isSkippedLabel(c, k))
        c.frames = k.drop;
    return Timecode(c, properties);
}

Timecode Timecode::fromRealTime(double seconds, const Properties& properties)
{
    auto k = counting(properties);
    return Timecode(labelOf(subFramesAt(seconds * subFramesPerSecond(k), k, std::nullopt), k), properties);
}

Timecode Timecode::fromRealTime(double seconds, const Properties& properties, Validation rule)
{
    auto k = counting(properties);
    return Timecode(labelOf(subFramesAt(seconds * subFramesPerSecond(k), k, rule), k), properties);
}

Timecode Timecode::fromFrameCount(const FrameCount& count, const Properties& properties)
{
    auto k = counting(properties);
    // Scales the count's own sub-frames to this base with truncating division: 1 of base 2 at base
    // 80 gives 40 sub-frames.
    Wide total = Wide(count.wholeFrames) * k.base + Wide(count.subFrames) * k.base / std::max(1, count.subFramesBase);
    if (total < 0 || total >= k.limitSubFrames())
        throw TimecodeError("Frame count " + std::to_string(count.wholeFrames) + " outside the range of a timecode at "
            + describe(properties));
    return Timecode(labelOf(total, k), properties);
}

Timecode Timecode::fromFrameCount(const FrameCount& count, const Properties& properties, Validation rule)
{
    auto k = counting(properties);
    Wide total = Wide(count.wholeFrames) * k.base + Wide(count.subFrames) * k.base / std::max(1, count.subFramesBase);
    return Timecode(labelOf(clampedOrWrapped(total, k, rule), k), properties);
}

// The sample count is turned into sub-frames exactly as a real time is, so the same allowance and
// limits apply.
Timecode Timecode::fromSamples(double samples, std::int64_t sampleRate, const Properties& properties)
{
    if (sampleRate <= 0)
        throw TimecodeError("Timecode of samples at a sample rate of " + std::to_string(sampleRate));
    auto k = counting(properties);
    long double subFrames = static_cast<long double>(samples) * subFramesPerSecond(k) / sampleRate;
    return Timecode(labelOf(subFramesAt(subFrames, k, std::nullopt), k), properties);
}

// Accepts [days space] hours:minutes:seconds, ':' or ';', frames, then optionally '.' and
// sub-frames, with nothing after. ';' is accepted at any rate, field widths are free, and range
// checks are left to the throwing fromComponents.
Timecode Timecode::fromString(std::string_view text, const Properties& properties)
{
    Components c;
    std::size_t position = 0;
    std::int64_t first = 0;
    bool ok = readField(text, position, first);
    if (ok && position < text.size() && text[position] == ' ') {
        c.days = first;
        ++position;
        ok = readField(text, position, c.hours);
    } else {
        c.hours = first;
    }
    ok = ok && expect(text, position, ":") && readField(text, position, c.minutes) && expect(text, position, ":")
        && readField(text, position, c.seconds) && expect(text, position, ":;") && readField(text, position, c.frames);
    if (ok && position < text.size())
        ok = expect(text, position, ".") && readField(text, position, c.subFrames) && position == text.size();
    if (!ok)
        throw TimecodeError("Not a timecode text: \"" + std::string(text) + "\"");
    return fromComponents(c, properties);
}

void Timecode::setRealTime(double seconds, Validation rule)
{
    *this = fromRealTime(seconds, m_properties, rule);
}

// Adds positions rather than fields, so carries and drop-frame skips come out right: 00:00:59;29
// plus one frame at 29.97 drop is 1799 + 1 = 1800, giving 00:01:00;02. Negative fields subtract.
Timecode Timecode::adding(const Components& components) const
{
    auto k = counting(m_properties);
    Wide total = labelSubFrames(m_components, k) + labelSubFrames(components, k);
    if (total < 0 || total >= k.limitSubFrames())
        throw TimecodeError("Timecode " + stringValue({ .showSubFrames = true }) + " plus " + describe(components)
            + " is outside the range of a timecode at " + describe(m_properties));
    return Timecode(labelOf(total, k), m_properties);
}

Timecode Timecode::withoutSubFrames() const
{
    Timecode copy = *this;
    copy.m_components.subFrames = 0;
    return copy;
}

FrameCount Timecode::frameCount() const
{
    auto k = counting(m_properties);
    return { static_cast<std::int64_t>(labelFrames(m_components, k)), m_components.subFrames,
        static_cast<int>(k.base) };
}

// Frame 1800 at 29.97 with base 1 gives 1800 × 1001 / 30000 = 60.06 seconds.
double Timecode::realTimeValue() const
{
    auto k = counting(m_properties);
    return static_cast<double>(static_cast<long double>(labelSubFrames(m_components, k)) / subFramesPerSecond(k));
}

// Frame 1800 at 30000/1001 with base 1 gives 1801800 / 30000, which the gcd of 600 reduces to
// 3003/50.
Fraction Timecode::rationalValue() const
{
    auto k = counting(m_properties);
    Wide numerator = labelSubFrames(m_components, k) * k.rate.denominator;
    Wide denominator = Wide(k.rate.numerator) * k.base;
    auto divisor = std::gcd(static_cast<std::int64_t>(numerator), static_cast<std::int64_t>(denominator));
    // gcd is 0 only when both operands are 0.
    if (divisor == 0)
        return { 0, 1 };
    return { static_cast<std::int64_t>(numerator / divisor), static_cast<std::int64_t>(denominator / divisor) };
}

std::string Timecode::stringValue(const StringFormat& format) const
{
    auto k = counting(m_properties);
    const char separator = format.filenameCompatible ? '_' : ':';
    // ';' before the frames marks a drop-frame rate; the filename form uses '_' for every
    // separator.
    const char frameSeparator = format.filenameCompatible ? '_' : (k.drop > 0 ? ';' : ':');
    char buffer[96];
    char* out = buffer;
    if (m_components.days > 0 || format.alwaysShowDays) {
        out = writePadded(out, m_components.days, 1);
        *out++ = format.filenameCompatible ? '_' : ' ';
    }
    out = writePadded(out, m_components.hours, 2);
    *out++ = separator;
    out = writePadded(out, m_components.minutes, 2);
    *out++ = separator;
    out = writePadded(out, m_components.seconds, 2);
    *out++ = frameSeparator;
    // The frames field widens with the rate: 120 fps gives digitCount(119) = 3 digits, while 30
    // fps keeps 2.
    out = writePadded(out, m_components.frames, std::max(2, digitCount(k.fps - 1)));
    if (format.showSubFrames) {
        *out++ = '.';
        out = writePadded(out, m_components.subFrames, std::max(2, digitCount(k.base - 1)));
    }
    return std::string(buffer, out);
}

// Compares real times, not labels, so timecodes with different rates or bases order correctly.
// Each side's sub-frames are multiplied by its own rate denominator and by the other side's rate
// numerator and base; since these factors are positive in the table, the inequality is the same as
// comparing the two times.
bool operator<(const Timecode& lhs, const Timecode& rhs)
{
    auto a = counting(lhs.m_properties);
    auto b = counting(rhs.m_properties);
    // Exact: sub-frames × seconds per sub-frame, compared by cross-multiplying.
    Wide left = labelSubFrames(lhs.m_components, a) * a.rate.denominator * b.rate.numerator * b.base;
    Wide right = labelSubFrames(rhs.m_components, b) * b.rate.denominator * a.rate.numerator * a.base;
    return left < right;
}

// Works on unchecked components. Floor division keeps the sub-frames in [0, base): a total of -1
// at base 80 gives whole -1 and sub 79. The whole part is clamped into int64.
FrameCount frameCount(const Components& components, const Properties& properties)
{
    auto k = counting(properties);
    Wide total = labelSubFrames(components, k);
    constexpr Wide lowest = std::numeric_limits<std::int64_t>::min();
    constexpr Wide highest = std::numeric_limits<std::int64_t>::max();
    Wide whole = std::clamp<Wide>(floorDivide(total, k.base), lowest, highest);
    Wide sub = total - floorDivide(total, k.base) * k.base;
    return { static_cast<std::int64_t>(whole), static_cast<std::int64_t>(sub), static_cast<int>(k.base) };
}

} // namespace timecode
