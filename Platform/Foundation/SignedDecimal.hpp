#pragma once

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace platform {

// A whole decimal number with an optional leading "+" or "-" and nothing else: no blanks, no
// second sign. Gives nothing for other text and for numbers the type cannot hold.
// (std::from_chars takes no "+", which stored texts may carry.)
template <class Int> std::optional<Int> parseSignedDecimal(std::string_view text)
{
    static_assert(std::is_signed_v<Int>);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    using Unsigned = std::make_unsigned_t<Int>;
    Unsigned magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const Unsigned highest = static_cast<Unsigned>(std::numeric_limits<Int>::max());
    if (!negative)
        return magnitude <= highest ? std::optional<Int>(static_cast<Int>(magnitude)) : std::nullopt;
    if (magnitude > highest + 1)
        return std::nullopt;
    // Negate in the unsigned type so that the lowest value needs no overflow.
    return static_cast<Int>(Unsigned(0) - magnitude);
}

} // namespace platform
