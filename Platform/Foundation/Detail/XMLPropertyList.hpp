#pragma once

#include "Platform/Foundation/Value.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::detail {

// The XML property-list format, parsed with pugixml (whose parser does not recurse) and converted
// with a stack of our own; dates keep any year and their fraction of a second.
namespace XMLPropertyList {
    // Throws the format error for anything malformed or over the limits.
    Value read(const std::uint8_t* bytes, std::size_t size);
    // Throws the write error for a null value, a date that is not finite or nesting over the limit.
    Data write(const Value& value);

    // "2001-01-01T00:00:00Z" for 0; the fraction of a second follows the seconds only when there is one.
    std::optional<std::string> dateText(double secondsSinceReferenceDate);
    std::optional<double> dateFromText(std::string_view text);
} // namespace XMLPropertyList

} // namespace platform::detail
