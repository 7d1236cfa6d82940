#pragma once

// Property-list back end of keyed coding: binary property lists by default, XML on request;
// reading accepts either format. Null values cannot be written to a property list: encode
// optional fields with `encodeIfPresent`.

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"
#include "Platform/Foundation/PropertyList.hpp"

namespace platform {

class PropertyListEncoder {
public:
    PropertyList::Format outputFormat = PropertyList::Format::binary;
    ValueDictionary userInfo;

    // Throws EncodingError when the value holds something a property list cannot (a null).
    template <class T> Data encode(const T& value) const { return encodeTree(Encoder::encodeToValue(value, userInfo)); }
    Data encodeTree(const Value& tree) const;
};

class PropertyListDecoder {
public:
    ValueDictionary userInfo;

    // Throws DecodingError: dataCorrupted when the bytes are no property list, and the
    // decoding errors of the type.
    template <class T> T decode(const Data& data, PropertyList::Format* format = nullptr) const
    {
        auto tree = parse(data, format);
        return decodeValue<T>(Decoder(tree, {}, {}, &userInfo));
    }
    static Value parse(const Data& data, PropertyList::Format* format = nullptr);
};

} // namespace platform
