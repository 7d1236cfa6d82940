#pragma once

#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/Value.hpp"

#include <cstddef>
#include <cstdint>

namespace platform::detail {

// The binary property-list format ("bplist00"), read and written here rather than through libplist:
// libplist 2.2 parses nested containers recursively (a small hostile list overflows the stack),
// keeps dates as 32-bit seconds and gives unsigned integers above 2^63 − 1 back as negative ones.
namespace BinaryPropertyList {
    bool hasSignature(const std::uint8_t* bytes, std::size_t size);
    // Throws the format error for anything malformed or over the limits.
    Value read(const std::uint8_t* bytes, std::size_t size);
    // The same, spending from `budget` instead of the allowance of one list of `size` bytes.
    Value read(const std::uint8_t* bytes, std::size_t size, PropertyList::ReadBudget& budget);
    // Throws the write error for a null value, text that is not UTF-8 or nesting over the limit.
    Data write(const Value& value);
} // namespace BinaryPropertyList

} // namespace platform::detail
