#pragma once

// Keyed coding, decoding half.
//
// A type makes itself decodable by a static `T decode(const Decoder&)` or by a constructor
// taking `const Decoder&`:
//
//     Point Point::decode(const platform::Decoder& decoder)
//     {
//         auto container = decoder.container();
//         return { container.decode<double>("x"), container.decodeIfPresent<std::string>("label") };
//     }
//
// A decoder reads a platform::Value tree that the back end parsed (PropertyListDecoder,
// JSONDecoder); the tree must outlive the decoder and its containers. Failures throw
// DecodingError with the coding path of the failing value:
// - typeMismatch: the value has another kind than asked for ("Expected to decode Int but found
//   a string instead.");
// - keyNotFound: a required key is absent;
// - valueNotFound: a required value is null, or an unkeyed container is at its end;
// - dataCorrupted: the value has the right kind but cannot be used (a number out of range,
//   invalid base64, an unknown raw value, input that is not the format at all).
//
// Enumerations without raw values use `decodeEnumCase` (one case key, see Encoder.hpp);
// enumerations with raw values use `decodeRawValue`.

#include "Platform/Foundation/CodingError.hpp"
#include "Platform/Foundation/Value.hpp"

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace platform {

class KeyedDecodingContainer;
class UnkeyedDecodingContainer;
class SingleValueDecodingContainer;

// How leaves that a format cannot hold natively are read back.
struct DecodingOptions {
    bool dataFromBase64Text = false; // JSON: data is written as base64 text
    bool dateFromNumber = false; // JSON: dates are seconds since 2001-01-01 UTC
};

class Decoder {
public:
    using Options = DecodingOptions;

    explicit Decoder(const Value& value, CodingPath codingPath = {}, Options options = {},
        const ValueDictionary* userInfo = nullptr);

    const CodingPath& codingPath() const { return m_codingPath; }
    const ValueDictionary& userInfo() const;
    const Options& options() const { return m_options; }
    // The value at this position, as parsed.
    const Value& value() const { return *m_value; }

    // Throws typeMismatch when the value is not a dictionary (valueNotFound when null).
    KeyedDecodingContainer container() const;
    // Throws typeMismatch when the value is not an array (valueNotFound when null).
    UnkeyedDecodingContainer unkeyedContainer() const;
    SingleValueDecodingContainer singleValueContainer() const;

private:
    friend class KeyedDecodingContainer;
    friend class UnkeyedDecodingContainer;
    const Value* m_value;
    CodingPath m_codingPath;
    Options m_options;
    const ValueDictionary* m_userInfo;
};

template <class T> T decodeValue(const Decoder& decoder);

// Text naming a value's kind in messages ("a string", "a number").
std::string describeKind(const Value& value);

class SingleValueDecodingContainer {
public:
    explicit SingleValueDecodingContainer(Decoder decoder)
        : m_decoder(std::move(decoder))
    {
    }
    const CodingPath& codingPath() const { return m_decoder.codingPath(); }

    bool decodeNil() const { return m_decoder.value().isNull(); }
    bool decodeBool() const;
    std::int64_t decodeInt64() const;
    double decodeDouble() const;
    std::string decodeString() const;
    Data decodeData() const;
    Date decodeDate() const;

    template <class T> T decode() const { return decodeValue<T>(m_decoder); }

private:
    // Throws valueNotFound for null and typeMismatch for other kinds.
    [[noreturn]] void mismatch(const char* expected) const;
    Decoder m_decoder;
};

class KeyedDecodingContainer {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    // Every key present, in sorted order.
    std::vector<std::string> allKeys() const;
    bool contains(const std::string& key) const;

    // True when the value under `key` is null; throws keyNotFound when the key is absent.
    bool decodeNil(const std::string& key) const;

    template <class T> T decode(const std::string& key) const { return decodeValue<T>(decoder(key)); }
    // Nothing when the key is absent or its value is null.
    template <class T> std::optional<T> decodeIfPresent(const std::string& key) const
    {
        if (!contains(key) || decodeNil(key))
            return std::nullopt;
        return decode<T>(key);
    }

    KeyedDecodingContainer nestedContainer(const std::string& key) const;
    UnkeyedDecodingContainer nestedUnkeyedContainer(const std::string& key) const;
    // A decoder for the value under `key`; throws keyNotFound when it is absent.
    Decoder decoder(const std::string& key) const;
    Decoder superDecoder(const std::string& key = "super") const { return decoder(key); }

private:
    friend class Decoder;
    KeyedDecodingContainer(const ValueDictionary& dictionary, const Decoder& parent);
    const ValueDictionary* m_dictionary;
    CodingPath m_codingPath;
    Decoder::Options m_options;
    const ValueDictionary* m_userInfo;
};

class UnkeyedDecodingContainer {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    int count() const { return static_cast<int>(m_array->size()); }
    bool isAtEnd() const { return m_currentIndex >= count(); }
    int currentIndex() const { return m_currentIndex; }

    // When the next value is null, consumes it and gives true.
    bool decodeNil();

    template <class T> T decode()
    {
        auto value = decodeValue<T>(next());
        ++m_currentIndex;
        return value;
    }

    KeyedDecodingContainer nestedContainer();
    UnkeyedDecodingContainer nestedUnkeyedContainer();
    Decoder superDecoder();

private:
    friend class Decoder;
    UnkeyedDecodingContainer(const ValueArray& array, const Decoder& parent);
    // The decoder for the next element; throws valueNotFound at the end.
    Decoder next() const;

    const ValueArray* m_array;
    CodingPath m_codingPath;
    Decoder::Options m_options;
    const ValueDictionary* m_userInfo;
    int m_currentIndex = 0;
};

// Reads the keyed form of an enumeration case without raw value. Keys that are not in
// `caseNames` are not counted; when the container holds other than exactly one case key,
// throws typeMismatch with the container's coding path and the description "Invalid number of
// keys found, expected one.". The nested container holds the case's values.
struct DecodedEnumCase {
    std::string caseName;
    KeyedDecodingContainer values;
};
DecodedEnumCase decodeEnumCase(const Decoder& decoder, const std::vector<std::string>& caseNames);

namespace detail {

    template <class T> struct IsDecodeOptional : std::false_type {
    };
    template <class T> struct IsDecodeOptional<std::optional<T>> : std::true_type {
    };
    template <class T> struct IsDecodeVector : std::false_type {
    };
    template <class T, class A> struct IsDecodeVector<std::vector<T, A>> : std::true_type {
    };
    template <class T> struct IsDecodeStringMap : std::false_type {
    };
    template <class T, class C, class A> struct IsDecodeStringMap<std::map<std::string, T, C, A>> : std::true_type {
    };

    [[noreturn]] void throwIntegerOutOfRange(const Decoder& decoder, std::int64_t value, const char* typeName);
    [[noreturn]] void throwInvalidRawValue(const Decoder& decoder, const std::string& rawText);

    template <class T> constexpr const char* integerTypeName()
    {
        if constexpr (std::is_signed_v<T>)
            return sizeof(T) == 1 ? "Int8" : sizeof(T) == 2 ? "Int16" : sizeof(T) == 4 ? "Int32" : "Int";
        else
            return sizeof(T) == 1 ? "UInt8" : sizeof(T) == 2 ? "UInt16" : sizeof(T) == 4 ? "UInt32" : "UInt";
    }

} // namespace detail

template <class T> T decodeValue(const Decoder& decoder)
{
    SingleValueDecodingContainer single(decoder);
    if constexpr (std::is_same_v<T, Value>) {
        return decoder.value();
    } else if constexpr (std::is_same_v<T, bool>) {
        return single.decodeBool();
    } else if constexpr (std::is_integral_v<T>) {
        auto value = single.decodeInt64();
        if constexpr (std::is_unsigned_v<T>) {
            if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<T>::max())
                detail::throwIntegerOutOfRange(decoder, value, detail::integerTypeName<T>());
        } else if constexpr (sizeof(T) < sizeof(std::int64_t)) {
            if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
                detail::throwIntegerOutOfRange(decoder, value, detail::integerTypeName<T>());
        }
        return static_cast<T>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(single.decodeDouble());
    } else if constexpr (std::is_same_v<T, std::string>) {
        return single.decodeString();
    } else if constexpr (std::is_same_v<T, Data>) {
        return single.decodeData();
    } else if constexpr (std::is_same_v<T, Date>) {
        return single.decodeDate();
    } else if constexpr (detail::IsDecodeOptional<T>::value) {
        if (single.decodeNil())
            return std::nullopt;
        return decodeValue<typename T::value_type>(decoder);
    } else if constexpr (detail::IsDecodeVector<T>::value) {
        auto container = decoder.unkeyedContainer();
        T out;
        out.reserve(static_cast<std::size_t>(container.count()));
        while (!container.isAtEnd())
            out.push_back(container.template decode<typename T::value_type>());
        return out;
    } else if constexpr (detail::IsDecodeStringMap<T>::value) {
        auto container = decoder.container();
        T out;
        for (const auto& key : container.allKeys())
            out.emplace(key, container.template decode<typename T::mapped_type>(key));
        return out;
    } else if constexpr (requires { T::decode(decoder); }) {
        return T::decode(decoder);
    } else {
        return T(decoder);
    }
}

// Reads an enumeration with raw values: the raw value of type `Raw`, then `fromRawValue`
// (any callable giving std::optional<T>); an unknown raw value throws dataCorrupted.
template <class Raw, class F> auto decodeRawValue(const Decoder& decoder, F fromRawValue)
{
    auto raw = decodeValue<Raw>(decoder);
    auto value = fromRawValue(raw);
    if (!value) {
        if constexpr (std::is_same_v<Raw, std::string>)
            detail::throwInvalidRawValue(decoder, raw);
        else
            detail::throwInvalidRawValue(decoder, std::to_string(raw));
    }
    return *value;
}

} // namespace platform
