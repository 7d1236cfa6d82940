/*
 * Formats a double as text. NaN and infinities get fixed words, zero and magnitudes in [1e-4,
 * 1e16) get fixed notation, and the rest get exponent form.
 */
#include "MUVTime/Detail/NumberText.hpp"

#include <charconv>
#include <cmath>

namespace MUVTime::detail {

std::string numberText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto magnitude = std::fabs(value);
    bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
    auto result = std::to_chars(
        buffer, buffer + sizeof buffer, value, plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    // Whole numbers get .0, so 120 reads 120.0.
    if (plain && text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

} // namespace MUVTime::detail
