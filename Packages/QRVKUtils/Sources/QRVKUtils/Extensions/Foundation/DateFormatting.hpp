#pragma once

#include "Platform/Foundation/Value.hpp"

#include <optional>
#include <string>

// Ready-made text forms of dates and numbers. The four shared date formatters are made once, on
// first use, with the current locale and time zone of that moment, and kept for the process.
namespace QRVKUtils {

// Long date and long time.
std::string formattedString(platform::Date date);
// Long date and short time.
std::string formattedString2(platform::Date date);
// Long date only (the build date of the about texts).
std::string formattedString3(platform::Date date);
// The fixed form "MMM d, h:mm a".
std::string simpleString(platform::Date date);

// Reads text in the form of `formattedString` (the same process's formatter); nothing for any
// other form.
std::optional<platform::Date> toDate(const std::string& text);

// The default timestamp format: seven fraction digits and a literal "Z".
inline constexpr const char* defaultPosixDateFormat = "yyyy-MM-dd'T'HH:mm:ss.SSSSSSS'Z'";

// Reads a timestamp with a new "en_US_POSIX" formatter. The default format (used when none is
// given) ends in "Z", UTC's designator, so it is read in UTC; any other format is read in the
// current time zone.
std::optional<platform::Date> dateFromPosix(const std::string& text, const std::optional<std::string>& dateFormat = std::nullopt);
// Writes a timestamp the same way (the default format in UTC).
std::string posixString(platform::Date date, const std::optional<std::string>& dateFormat = std::nullopt);

// A number in the decimal style of the current locale (grouping, up to three fraction digits).
std::optional<std::string> decimalString(std::int64_t value);
std::optional<std::string> decimalString(double value);
// A dynamic number; nothing for values that are not numbers.
std::optional<std::string> decimalString(const platform::Value& number);

} // namespace QRVKUtils
