/*
 * Date and number texts through the platform formatters: fixed long and short styles, a custom
 * short pattern, POSIX-locale parsing and printing, and decimal numbers. The four styled
 * formatters are function-local statics, built once on first use and shared by every later call.
 * The POSIX and number helpers build a new formatter on each call, since their format can change
 * from call to call.
 */
#include "QRVKUtils/Extensions/Foundation/DateFormatting.hpp"

#include "Platform/Foundation/DateFormatter.hpp"

namespace QRVKUtils {

namespace {

using platform::DateFormatter;
using Style = DateFormatter::Style;

const DateFormatter& longDateAndTime()
{
    static const DateFormatter formatter(Style::long_, Style::long_);
    return formatter;
}

const DateFormatter& longDateShortTime()
{
    static const DateFormatter formatter(Style::long_, Style::short_);
    return formatter;
}

const DateFormatter& longDate()
{
    static const DateFormatter formatter(Style::long_, Style::none);
    return formatter;
}

const DateFormatter& simple()
{
    static const DateFormatter formatter("MMM d, h:mm a");
    return formatter;
}

std::string timeZoneFor(const std::string& format)
{
    // Only the default POSIX format is read and written in UTC; a custom format passes an empty
    // zone text.
    return format == defaultPosixDateFormat ? "UTC" : "";
}

} // namespace

std::string formattedString(platform::Date date)
{
    return longDateAndTime().string(date);
}

std::string formattedString2(platform::Date date)
{
    return longDateShortTime().string(date);
}

std::string formattedString3(platform::Date date)
{
    return longDate().string(date);
}

std::string simpleString(platform::Date date)
{
    return simple().string(date);
}

std::optional<platform::Date> toDate(const std::string& text)
{
    // Parses with the same formatter that formattedString uses, so both follow one pattern.
    return longDateAndTime().date(text);
}

std::optional<platform::Date> dateFromPosix(const std::string& text, const std::optional<std::string>& dateFormat)
{
    auto format = dateFormat.value_or(defaultPosixDateFormat);
    return DateFormatter(format, "en_US_POSIX", timeZoneFor(format)).date(text);
}

std::string posixString(platform::Date date, const std::optional<std::string>& dateFormat)
{
    auto format = dateFormat.value_or(defaultPosixDateFormat);
    return DateFormatter(format, "en_US_POSIX", timeZoneFor(format)).string(date);
}

std::optional<std::string> decimalString(std::int64_t value)
{
    return platform::NumberFormatter().string(value);
}

std::optional<std::string> decimalString(double value)
{
    return platform::NumberFormatter().string(value);
}

std::optional<std::string> decimalString(const platform::Value& number)
{
    // The integer value is tried first, so whole numbers are not formatted as reals; a value with
    // neither gives nothing.
    if (auto integer = number.integerValue())
        return decimalString(*integer);
    if (auto real = number.realValue())
        return decimalString(*real);
    return std::nullopt;
}

} // namespace QRVKUtils
