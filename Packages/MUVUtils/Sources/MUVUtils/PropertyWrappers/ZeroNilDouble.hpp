#pragma once

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <cstddef>
#include <functional>
#include <optional>

namespace MUVUtils {

// A number that is absent rather than zero: setting +0.0 or −0.0 stores nothing; negative
// numbers and NaN are kept. Decoding stores what it reads, zero included.
class ZeroNilDouble {
public:
    ZeroNilDouble() = default;
    ZeroNilDouble(std::optional<double> wrappedValue) { setWrappedValue(wrappedValue); }

    const std::optional<double>& wrappedValue() const { return m_wrappedValue; }
    void setWrappedValue(std::optional<double> value)
    {
        // Zero of either sign compares equal to 0; NaN does not and is kept.
        m_wrappedValue = value && *value == 0.0 ? std::nullopt : value;
    }

    // Equal when both are absent or both hold the same number (NaN, as a number, equals nothing).
    bool operator==(const ZeroNilDouble&) const = default;

    // A keyed record with the one key "wrappedValue", left out when absent.
    void encode(platform::Encoder& encoder) const;
    static ZeroNilDouble decode(const platform::Decoder& decoder);

private:
    std::optional<double> m_wrappedValue;
};

} // namespace MUVUtils

template <> struct std::hash<MUVUtils::ZeroNilDouble> {
    std::size_t operator()(const MUVUtils::ZeroNilDouble& value) const
    {
        return std::hash<std::optional<double>> {}(value.wrappedValue());
    }
};
