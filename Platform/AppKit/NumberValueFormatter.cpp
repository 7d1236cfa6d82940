/*
 * Converts between doubles and plain decimal text for number fields. Reading trims blanks and
 * refuses any character other than digits, signs, point and exponent. It then parses in the C
 * locale and refuses results that are not finite; with floats off, the number is then truncated
 * and saturated by wholeNumber. Writing prints fixed notation with the maximum fraction digits,
 * strips trailing zeros down to the minimum, and drops a bare point and the sign of a negative
 * zero. The two digit setters keep the minimum no greater than the maximum.
 */
#include "Platform/AppKit/NumberValueFormatter.hpp"

#include "Platform/Foundation/CLocaleNumber.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

    // Fraction digits beyond these say nothing a double can hold.
    constexpr int mostFractionDigits = 17;

} // namespace

void NumberValueFormatter::setMinimumFractionDigits(int digits)
{
    // Raising the minimum past the maximum pulls the maximum up: a minimum of 5 with a maximum of
    // 3 leaves both at 5.
    m_minimumFractionDigits = std::clamp(digits, 0, mostFractionDigits);
    m_maximumFractionDigits = std::max(m_maximumFractionDigits, m_minimumFractionDigits);
}

void NumberValueFormatter::setMaximumFractionDigits(int digits)
{
    m_maximumFractionDigits = std::clamp(digits, 0, mostFractionDigits);
    // Lowering the maximum below the minimum pulls the minimum down with it.
    m_minimumFractionDigits = std::min(m_minimumFractionDigits, m_maximumFractionDigits);
}

std::optional<double> NumberValueFormatter::numberFromString(const std::string& text)
{
    // Plain decimal notation only: no hexadecimal, no words such as "inf".
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(" \t");
    const std::string trimmed = text.substr(first, last - first + 1);
    // This checks characters only; cLocaleDouble decides whether their order forms a number, so
    // "1-2" passes here.
    if (trimmed.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    auto number = cLocaleDouble(trimmed);
    // Text that overflows, such as "1e400", gives infinity and is refused here.
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

std::optional<long long> NumberValueFormatter::wholeNumber(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    // Compared as doubles before any conversion: 2^63 itself does not fit.
    constexpr double limit = 9223372036854775808.0;
    // -2^63 is exact and converts below; anything from 2^63 up, or below -2^63, saturates.
    if (value >= limit)
        return std::numeric_limits<long long>::max();
    if (value < -limit)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(std::trunc(value));
}

std::string NumberValueFormatter::stringFromNumber(double value) const
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buffer[512];
    // Rounds to the maximum: with a maximum of 3, 2.5 prints as "2.500" and 1.23456 as "1.235".
    auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, m_maximumFractionDigits);
    if (result.ec != std::errc())
        return "nan";
    std::string text(buffer, result.ptr);
    if (const auto point = text.find('.'); point != std::string::npos) {
        std::size_t keep = text.size();
        while (keep > point + 1 + std::size_t(m_minimumFractionDigits) && text[keep - 1] == '0')
            --keep;
        // "3.000" with a minimum of 0 trims to "3." and then to "3".
        if (keep == point + 1)
            --keep;
        text.resize(keep);
    }
    // -0.0004 with a maximum of 3 prints "-0.000", trims to "-0", and ends as "0".
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-')
        text.erase(0, 1); // no "-0"
    return text;
}

std::optional<std::string> NumberValueFormatter::stringForObjectValue(const Value& value) const
{
    if (value.isInteger())
        return stringFromNumber(double(*value.integerValue()));
    if (value.isReal())
        return stringFromNumber(*value.realValue());
    if (value.isUnsignedInteger())
        return stringFromNumber(double(*value.unsignedIntegerValue()));
    return std::nullopt;
}

std::optional<Value> NumberValueFormatter::objectValueForString(const std::string& text) const
{
    auto number = numberFromString(text);
    if (!number)
        return std::nullopt;
    if (m_allowsFloats)
        return Value(*number);
    // numberFromString only returns finite numbers, so wholeNumber always has a value here.
    return Value(*wholeNumber(*number));
}

} // namespace platform
