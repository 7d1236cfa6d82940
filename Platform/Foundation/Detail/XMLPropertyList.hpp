#pragma once

#include "Platform/Foundation/Value.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::detail {

// The XML property-list format, read with the checked XML reader (whose parser does not recurse) and converted
// with a stack of our own. Dates are written in whole seconds, as the format's other readers need;
// a fraction is still read.
namespace XMLPropertyList {
    // Throws the format error for anything malformed or over the limits.
    Value read(const std::uint8_t* bytes, std::size_t size);
    // Throws the write error for a null value, a date outside the years 1 to 9999 or nesting over the limit.
    Data write(const Value& value);

    // "2001-01-01T00:00:00Z" for 0, the second a fraction falls in; nothing outside the years 1 to 9999.
    std::optional<std::string> dateText(double secondsSinceReferenceDate);
    std::optional<double> dateFromText(std::string_view text);
} // namespace XMLPropertyList

} // namespace platform::detail
