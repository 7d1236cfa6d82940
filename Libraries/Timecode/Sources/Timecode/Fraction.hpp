#pragma once

#include <cstdint>

namespace timecode {

// An exact rational number: frame rates and frame durations are kept as fractions so that
// 30000/1001 never turns into a rounded 29.97.
struct Fraction {
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;

    double doubleValue() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
    Fraction inverted() const { return { denominator, numerator }; }

    bool operator==(const Fraction&) const = default;
};

} // namespace timecode
