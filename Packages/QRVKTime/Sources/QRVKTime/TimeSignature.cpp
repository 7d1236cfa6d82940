/*
 * Builds time signatures, checking the values when they come from callers, and writes them as
 * "n/d" text for descriptions and streams.
 */
#include "QRVKTime/TimeSignature.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

namespace QRVKTime {

TimeSignature TimeSignature::make(std::int64_t numerator, std::int64_t denominator)
{
    // n & (n - 1) clears the lowest set bit, so it is zero only for a power of two: 8 & 7 is 0,
    // while 6 & 5 is 4. The >= 2 test rules out 1, 0 and negatives.
    bool powerOfTwo = denominator >= 2 && (denominator & (denominator - 1)) == 0;
    if (numerator < 1 || !powerOfTwo)
        throw QRVKUtils::makeError(
            "invalid arguments: " + std::to_string(numerator) + "/" + std::to_string(denominator));
    return TimeSignature(numerator, denominator);
}

std::string TimeSignature::description() const
{
    return std::to_string(m_numerator) + "/" + std::to_string(m_denominator);
}

std::ostream& operator<<(std::ostream& stream, const TimeSignature& signature)
{
    return stream << signature.description();
}

} // namespace QRVKTime
