#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace platform {
class Encoder;
class Decoder;
} // namespace platform

namespace QRVKTime {

// A meter such as 4/4: beats per bar over the note value of one beat.
class TimeSignature {
public:
    // Accepts a numerator of 1 or more and a denominator that is a power of two from 2 up;
    // otherwise throws "invalid arguments: <numerator>/<denominator>".
    static TimeSignature make(std::int64_t numerator, std::int64_t denominator);
    // Takes stored values as they are, unchecked (values read back from storage).
    static TimeSignature stored(std::int64_t numerator, std::int64_t denominator)
    {
        return TimeSignature(numerator, denominator);
    }

    static TimeSignature _4_4() { return TimeSignature(4, 4); }
    static TimeSignature _3_4() { return TimeSignature(3, 4); }
    static TimeSignature _2_4() { return TimeSignature(2, 4); }
    static TimeSignature _1_4() { return TimeSignature(1, 4); }

    std::int64_t numerator() const { return m_numerator; }
    std::int64_t denominator() const { return m_denominator; }

    bool operator==(const TimeSignature&) const = default;

    // Keyed coding: "numerator" and "denominator", stored values taken unchecked.
    void encode(platform::Encoder& encoder) const;
    static TimeSignature decode(const platform::Decoder& decoder);

    // "4/4".
    std::string description() const;

private:
    constexpr TimeSignature(std::int64_t numerator, std::int64_t denominator)
        : m_numerator(numerator)
        , m_denominator(denominator)
    {
    }

    std::int64_t m_numerator;
    std::int64_t m_denominator;
};

std::ostream& operator<<(std::ostream& stream, const TimeSignature& signature);

} // namespace QRVKTime
