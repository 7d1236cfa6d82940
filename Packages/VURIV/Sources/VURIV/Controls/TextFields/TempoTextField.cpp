/*
 * Restricts a text field to one decimal number through a formatter installed by both constructors.
 * A hand-written scanner finds where the number starts and ends, and std::from_chars converts it.
 * The formatter uses the same reading for whole values and for every partial edit, and prints
 * values back with std::to_chars.
 */
#include "VURIV/Controls/TextFields/TempoTextField.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace VURIV {

using namespace platform;

namespace {

    bool isBlank(char c)
    {
        // Only these four characters count as blanks. Any other whitespace, such as a vertical
        // tab, makes the text invalid.
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    // Reads one decimal floating-point number at `i`, as a string scanner would: an optional sign,
    // digits with an optional fraction (one digit at least), an optional exponent. Answers the end.
    std::optional<std::size_t> scanDecimal(const std::string& text, std::size_t i)
    {
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t digits = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                ++i, ++digits;
        }
        // A lone sign or a lone '.' has no digit and fails. "5." and ".5" both pass.
        if (digits == 0)
            return std::nullopt;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            std::size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-'))
                ++j;
            const std::size_t exponentStart = j;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            // An 'e' with no digits after it is not consumed. "3e" ends at the 'e', and readNumber
            // then rejects the trailing letter.
            if (j > exponentStart)
                i = j;
        }
        return i;
    }

    // The whole text as one number, blanks around it allowed.
    std::optional<double> readNumber(const std::string& text)
    {
        std::size_t start = 0;
        while (start < text.size() && isBlank(text[start]))
            ++start;
        auto end = scanDecimal(text, start);
        if (!end)
            return std::nullopt;
        for (std::size_t i = *end; i < text.size(); ++i)
            if (!isBlank(text[i]))
                return std::nullopt;
        // from_chars does not accept a leading '+', so it is dropped here. A leading '-' is kept.
        std::string number = text.substr(start, *end - start);
        if (!number.empty() && number.front() == '+')
            number.erase(0, 1);
        double value = 0;
        auto result = std::from_chars(number.data(), number.data() + number.size(), value);
        // Out-of-range text such as "1e999" is still accepted as a number.
        if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)
            return std::nullopt;
        return value;
    }

} // namespace

std::optional<std::string> TempoTextField::OnlyDoubleValueFormatter::stringForObjectValue(const Value& value) const
{
    std::optional<double> number;
    // Only reals and integers get a text; any other value gets none.
    if (value.isReal())
        number = value.realValue();
    else if (value.isInteger())
        number = double(*value.integerValue());
    if (!number)
        return std::nullopt;
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back to the same double. For
    // example, 120.5 prints as "120.5" and 120 as "120".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, *number);
    return std::string(buffer, result.ptr);
}

std::optional<Value> TempoTextField::OnlyDoubleValueFormatter::objectValueForString(const std::string& text) const
{
    if (auto number = readNumber(text))
        return Value(*number);
    return std::nullopt;
}

bool TempoTextField::OnlyDoubleValueFormatter::isPartialStringValid(const std::string& partial) const
{
    // Empty text is allowed while typing so the field can be cleared. A half-typed "12." passes,
    // but "-" and "1e" do not.
    return partial.empty() || readNumber(partial).has_value();
}

TempoTextField::TempoTextField(const Rect& frame)
    : ToolTipTextField(frame)
{
    initialize();
}

TempoTextField::TempoTextField(const Coder& coder)
    : ToolTipTextField(coder)
{
    initialize();
}

void TempoTextField::initialize()
{
    setFormatter(std::make_shared<OnlyDoubleValueFormatter>());
}

} // namespace VURIV
