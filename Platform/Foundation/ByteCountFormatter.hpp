#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Byte counts as text in the platform's wording ("Zero KB", "1 byte", "512 bytes", "12 KB",
// "1.5 MB", "1.23 GB"): file style counts in powers of 1000, memory style in powers of 1024.
// Kilobytes show no decimals, megabytes one, larger units two, trailing zeros dropped; the
// number is written with "." and no grouping, whatever the locale.
class ByteCountFormatter {
public:
    enum class CountStyle { file = 0, memory = 1, decimal = 2, binary = 3 };

    static std::string stringFromByteCount(std::int64_t byteCount, CountStyle countStyle);
};

} // namespace platform
