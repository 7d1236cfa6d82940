#pragma once

#include "Platform/Foundation/Value.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
class Base64 {
public:
    static std::string encode(const Data& data);
    static std::string encode(std::string_view bytes);

    // Strict decoding: the length must be a multiple of four, padding must be present and only at
    // the end, and any character outside the alphabet (line breaks and blanks included) makes the
    // text invalid. Gives nothing for invalid text.
    static std::optional<Data> decode(std::string_view text);
};

} // namespace platform
