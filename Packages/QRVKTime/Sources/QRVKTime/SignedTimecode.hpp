#pragma once

#include "QRVKTime/TimecodeExtensions.hpp"

#include <string>

namespace QRVKTime {

// A timecode with a direction, for offsets that may lie before a timeline start.
struct SignedTimecode {
    enum class Sign { plus, minus };

    Timecode timecode;
    Sign sign = Sign::plus;

    // The timecode's text, after a "-" when the sign is minus and the timecode is not zero
    // (so there is never a "-00:00:00:00").
    std::string stringValue() const;

    bool operator==(const SignedTimecode&) const = default;
};

} // namespace QRVKTime
