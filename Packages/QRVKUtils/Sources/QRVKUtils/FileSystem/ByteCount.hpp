#pragma once

#include <cstdint>
#include <optional>

namespace QRVKUtils {

// The power-of-two byte units; the raw value is the number of bytes in one unit.
enum class ByteCount : std::uint64_t {
    byte = 1ull,
    kilobyte = 1ull << 10,
    megabyte = 1ull << 20,
    gigabyte = 1ull << 30,
    terabyte = 1ull << 40,
    petabyte = 1ull << 50,
    exabyte = 1ull << 60,
};

constexpr std::uint64_t rawValue(ByteCount unit)
{
    return static_cast<std::uint64_t>(unit);
}

// Exactly the seven unit sizes; any other number gives nothing.
constexpr std::optional<ByteCount> byteCountFromRawValue(std::uint64_t value)
{
    for (auto unit : { ByteCount::byte, ByteCount::kilobyte, ByteCount::megabyte, ByteCount::gigabyte,
             ByteCount::terabyte, ByteCount::petabyte, ByteCount::exabyte }) {
        if (rawValue(unit) == value)
            return unit;
    }
    return std::nullopt;
}

} // namespace QRVKUtils
