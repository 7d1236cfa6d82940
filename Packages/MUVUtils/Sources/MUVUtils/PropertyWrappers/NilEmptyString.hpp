#pragma once

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace MUVUtils {

// Whether an optional collection (or text) is absent or empty.
template <class C> bool isEmptyOrNil(const std::optional<C>& collection)
{
    return !collection || collection->empty();
}
inline bool isEmptyOrNil(std::nullopt_t)
{
    return true;
}

// Text that is absent rather than empty: setting the empty text stores nothing. Blanks are kept.
// Decoding stores what it reads, the empty text included.
class NilEmptyString {
public:
    NilEmptyString() = default;
    NilEmptyString(std::optional<std::string> wrappedValue) { setWrappedValue(std::move(wrappedValue)); }

    const std::optional<std::string>& wrappedValue() const { return m_wrappedValue; }
    void setWrappedValue(std::optional<std::string> value)
    {
        m_wrappedValue = isEmptyOrNil(value) ? std::nullopt : std::move(value);
    }

    bool operator==(const NilEmptyString&) const = default;

    // A keyed record with the one key "wrappedValue", left out when absent.
    void encode(platform::Encoder& encoder) const;
    static NilEmptyString decode(const platform::Decoder& decoder);

private:
    std::optional<std::string> m_wrappedValue;
};

} // namespace MUVUtils

template <> struct std::hash<MUVUtils::NilEmptyString> {
    std::size_t operator()(const MUVUtils::NilEmptyString& value) const
    {
        return std::hash<std::optional<std::string>> {}(value.wrappedValue());
    }
};
