#pragma once

// Keyed coding, encoding half.
//
// A type makes itself encodable by a member `void encode(Encoder& encoder) const` that asks the
// encoder for one container and writes its fields:
//
//     void Point::encode(platform::Encoder& encoder) const
//     {
//         auto container = encoder.container();
//         container.encode("x", x);
//         container.encodeIfPresent("label", label);   // std::optional: absent means no key
//     }
//
// Encoding builds a platform::Value tree (dictionaries for keyed containers, arrays for unkeyed
// ones); the back ends (PropertyListEncoder, JSONEncoder) serialise that tree. Values that
// `encode` accepts directly: bool, integers, floating point, text, Data, Date, Value,
// std::optional, std::vector, std::map with text keys, enumerations with `rawValue()` (their raw
// value is written) and any type with the member above.
//
// Enumerations without raw values use `encodeEnumCase`: one key, the case name, holding a
// nested keyed container with the case's values (empty for a case without values).

#include "Platform/Foundation/CodingError.hpp"
#include "Platform/Foundation/Value.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

namespace detail {
    struct EncodingNode;
}

class KeyedEncodingContainer;
class UnkeyedEncodingContainer;
class SingleValueEncodingContainer;

class Encoder {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    // Information the caller passed to the back end, for types that encode differently per use.
    const ValueDictionary& userInfo() const;

    // A keyed container at this position. Asking twice gives the same storage; asking after an
    // unkeyed or single value was written throws EncodingError.
    KeyedEncodingContainer container();
    UnkeyedEncodingContainer unkeyedContainer();
    SingleValueEncodingContainer singleValueContainer();

    // Encodes `value` into a new tree. An encodable that writes nothing gives an empty dictionary.
    template <class T> static Value encodeToValue(const T& value, ValueDictionary userInfo = {});

private:
    friend class KeyedEncodingContainer;
    friend class UnkeyedEncodingContainer;
    friend class SingleValueEncodingContainer;
    Encoder(
        std::shared_ptr<detail::EncodingNode> node, CodingPath path, std::shared_ptr<const ValueDictionary> userInfo);
    static Encoder root(std::shared_ptr<detail::EncodingNode> node, ValueDictionary userInfo);
    static Value finish(const detail::EncodingNode& node);
    static std::shared_ptr<detail::EncodingNode> makeNode();

    std::shared_ptr<detail::EncodingNode> m_node;
    CodingPath m_codingPath;
    std::shared_ptr<const ValueDictionary> m_userInfo;
};

template <class T> void encodeValue(Encoder& encoder, const T& value);

class SingleValueEncodingContainer {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    void encodeNil() { encodeValue(Value()); }
    // Writes a leaf value as it is (an array or dictionary Value is written whole).
    void encodeValue(Value value);
    template <class T> void encode(const T& value)
    {
        Encoder encoder(m_node, m_codingPath, m_userInfo);
        platform::encodeValue(encoder, value);
    }

private:
    friend class Encoder;
    SingleValueEncodingContainer(
        std::shared_ptr<detail::EncodingNode> node, CodingPath path, std::shared_ptr<const ValueDictionary> userInfo);
    std::shared_ptr<detail::EncodingNode> m_node;
    CodingPath m_codingPath;
    std::shared_ptr<const ValueDictionary> m_userInfo;
};

class KeyedEncodingContainer {
public:
    const CodingPath& codingPath() const { return m_codingPath; }

    void encodeNil(const std::string& key);
    template <class T> void encode(const std::string& key, const T& value)
    {
        auto encoder = encoderForKey(key);
        platform::encodeValue(encoder, value);
    }
    // Writes the key only when a value is present.
    template <class T> void encodeIfPresent(const std::string& key, const std::optional<T>& value)
    {
        if (value)
            encode(key, *value);
    }

    KeyedEncodingContainer nestedContainer(const std::string& key);
    UnkeyedEncodingContainer nestedUnkeyedContainer(const std::string& key);
    // An encoder for the value under `key` (under "super" when no key is given).
    Encoder superEncoder(const std::string& key = "super");

private:
    friend class Encoder;
    KeyedEncodingContainer(
        std::shared_ptr<detail::EncodingNode> node, CodingPath path, std::shared_ptr<const ValueDictionary> userInfo);
    Encoder encoderForKey(const std::string& key);

    std::shared_ptr<detail::EncodingNode> m_node;
    CodingPath m_codingPath;
    std::shared_ptr<const ValueDictionary> m_userInfo;
};

class UnkeyedEncodingContainer {
public:
    const CodingPath& codingPath() const { return m_codingPath; }
    int count() const;

    void encodeNil();
    template <class T> void encode(const T& value)
    {
        auto encoder = encoderForNext();
        platform::encodeValue(encoder, value);
    }

    KeyedEncodingContainer nestedContainer();
    UnkeyedEncodingContainer nestedUnkeyedContainer();
    Encoder superEncoder();

private:
    friend class Encoder;
    UnkeyedEncodingContainer(
        std::shared_ptr<detail::EncodingNode> node, CodingPath path, std::shared_ptr<const ValueDictionary> userInfo);
    Encoder encoderForNext();

    std::shared_ptr<detail::EncodingNode> m_node;
    CodingPath m_codingPath;
    std::shared_ptr<const ValueDictionary> m_userInfo;
};

// Writes the keyed form of an enumeration case without raw value: `{ caseName: { ... } }`.
// Gives the nested container, in which the case's values (if any) go.
KeyedEncodingContainer encodeEnumCase(Encoder& encoder, const std::string& caseName);

namespace detail {

    template <class T> struct IsOptional : std::false_type {
    };
    template <class T> struct IsOptional<std::optional<T>> : std::true_type {
    };
    template <class T> struct IsVector : std::false_type {
    };
    template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {
    };
    template <class T> struct IsStringMap : std::false_type {
    };
    template <class T, class C, class A> struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {
    };

    template <class T>
    concept HasRawValue = std::is_enum_v<T> && requires(const T& value)
    {
        rawValue(value);
    };
    template <class T>
    concept HasMemberRawValue = requires(const T& value)
    {
        value.rawValue();
    };

    [[noreturn]] void throwUnsignedOverflow(const CodingPath& path);

} // namespace detail

template <class T> void encodeValue(Encoder& encoder, const T& value)
{
    if constexpr (
        std::is_same_v<T,
            Value> || std::is_same_v<T, Data> || std::is_same_v<T, Date> || std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
        encoder.singleValueContainer().encodeValue(Value(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        encoder.singleValueContainer().encodeValue(Value(std::string(std::string_view(value))));
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
            if (value > static_cast<T>(INT64_MAX))
                detail::throwUnsignedOverflow(encoder.codingPath());
        }
        encoder.singleValueContainer().encodeValue(Value(static_cast<long long>(value)));
    } else if constexpr (std::is_floating_point_v<T>) {
        encoder.singleValueContainer().encodeValue(Value(static_cast<double>(value)));
    } else if constexpr (detail::IsOptional<T>::value) {
        if (value)
            encodeValue(encoder, *value);
        else
            encoder.singleValueContainer().encodeNil();
    } else if constexpr (detail::IsVector<T>::value) {
        auto container = encoder.unkeyedContainer();
        for (const auto& element : value)
            container.encode(element);
    } else if constexpr (detail::IsStringMap<T>::value) {
        auto container = encoder.container();
        for (const auto& [key, element] : value)
            container.encode(key, element);
    } else if constexpr (detail::HasMemberRawValue<T>) {
        encodeValue(encoder, value.rawValue());
    } else if constexpr (detail::HasRawValue<T>) {
        encodeValue(encoder, rawValue(value));
    } else {
        value.encode(encoder);
    }
}

template <class T> Value Encoder::encodeToValue(const T& value, ValueDictionary userInfo)
{
    auto node = makeNode();
    auto encoder = root(node, std::move(userInfo));
    encodeValue(encoder, value);
    return finish(*node);
}

} // namespace platform
