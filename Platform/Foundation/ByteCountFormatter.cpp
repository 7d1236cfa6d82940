#include "Platform/Foundation/ByteCountFormatter.hpp"

#include <array>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

    std::string numberText(double value, int decimals)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        std::string text = buffer;
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.')
                text.pop_back();
        }
        return text;
    }

} // namespace

std::string ByteCountFormatter::stringFromByteCount(std::int64_t byteCount, CountStyle countStyle)
{
    if (byteCount == 0)
        return "Zero KB";
    bool binary = countStyle == CountStyle::memory || countStyle == CountStyle::binary;
    double base = binary ? 1024.0 : 1000.0;
    // Work on the magnitude in floating point: the most negative count has no positive twin.
    double magnitude = std::fabs(static_cast<double>(byteCount));
    std::string sign = byteCount < 0 ? "-" : "";
    if (magnitude < base)
        return sign + std::to_string(static_cast<long long>(magnitude)) + (magnitude == 1 ? " byte" : " bytes");

    static constexpr std::array<const char*, 6> units { "KB", "MB", "GB", "TB", "PB", "EB" };
    static constexpr std::array<int, 6> decimals { 0, 1, 2, 2, 2, 2 };
    std::size_t unit = 0;
    double value = magnitude / base;
    // Move up a unit while the rounded value would read as a whole next unit ("1,000 KB" reads "1 MB").
    while (unit + 1 < units.size()) {
        double scale = std::pow(10.0, decimals[unit]);
        double rounded = std::round(value * scale) / scale;
        if (rounded < base)
            break;
        value /= base;
        ++unit;
    }
    return sign + numberText(value, decimals[unit]) + " " + units[unit];
}

} // namespace platform
