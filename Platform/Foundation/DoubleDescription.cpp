/*
 * Formats with std::to_chars, which without a precision gives the shortest digits that read back,
 * in fixed or scientific form chosen by magnitude.
 */
#include "Platform/Foundation/DoubleDescription.hpp"

#include <charconv>
#include <cmath>

namespace platform {

std::string doubleDescription(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    const double magnitude = std::fabs(value);
    const bool decimal = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    char buffer[64];
    const auto result = std::to_chars(
        buffer, buffer + sizeof buffer, value, decimal ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    // Whole decimal results gain ".0": 300 gives "300", then "300.0".
    if (decimal && text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

} // namespace platform
