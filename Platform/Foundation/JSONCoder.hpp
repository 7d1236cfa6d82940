#pragma once

// JSON back end of keyed coding (nlohmann-json). Data is written as base64 text and dates as
// seconds since 2001-01-01 UTC, and read back the same way. Dictionary keys come out sorted.

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <string>
#include <string_view>

namespace platform {

class JSONEncoder {
public:
    bool prettyPrinted = false;
    ValueDictionary userInfo;

    // Throws EncodingError for values JSON cannot hold (infinite or NaN numbers).
    template <class T> std::string encode(const T& value) const
    {
        return encodeTree(Encoder::encodeToValue(value, userInfo));
    }
    std::string encodeTree(const Value& tree) const;
};

class JSONDecoder {
public:
    // Deepest nesting accepted; deeper input is refused as corrupted.
    static constexpr int maximumDepth = 512;
    ValueDictionary userInfo;

    template <class T> T decode(std::string_view text) const
    {
        auto tree = parse(text);
        return decodeValue<T>(Decoder(tree, {}, options(), &userInfo));
    }
    // Throws DecodingError::dataCorrupted for text that is not JSON or nests too deeply.
    static Value parse(std::string_view text);
    static Decoder::Options options() { return { true, true }; }
};

} // namespace platform
