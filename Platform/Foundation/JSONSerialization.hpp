#pragma once

#include "Platform/Foundation/Value.hpp"

#include <string>
#include <string_view>

namespace platform {

// JSON text to plain values and back, as the platform's serializer does it: the top level must be
// an object or an array; numbers stay integers when whole and in range; nesting deeper than
// JSONDecoder::maximumDepth is refused.
class JSONSerialization {
public:
    // Throws platform::Error (NSCocoaErrorDomain 3840) for text that is not JSON, nests too deeply
    // or has a bare value at its top level.
    static Value jsonObject(std::string_view text);
    // Compact JSON (no line breaks). Throws platform::Error (NSCocoaErrorDomain 3851) when the
    // value cannot be JSON: data, dates, infinite or NaN numbers, or a top level that is neither
    // an object nor an array.
    static std::string data(const Value& object);
};

} // namespace platform
