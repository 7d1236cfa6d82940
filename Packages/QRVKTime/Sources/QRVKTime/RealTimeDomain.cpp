/*
 * Formats seconds as [h:]mm:ss[.mmm] text and reads such text back, and pairs a compact and a full
 * text of one position in DisplayString for width-based choice. Number fields are read with
 * strtod_l in a C locale made once, so the user's locale never changes how a decimal point is
 * read. parse splits colon-separated fields and weighs them as hours, minutes and seconds.
 */
#include "QRVKTime/RealTimeDomain.hpp"

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace QRVKTime {

namespace {

    // The largest position written: its milliseconds still fit a 64-bit integer.
    constexpr double kLargestSeconds = 9.0e15;

    // strtod in the C locale, so a "," locale never changes what a stored text means.
    locale_t cLocale()
    {
        // A function-local static is created once, on first use, and then shared by every later
        // call.
        static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }

    bool isBlank(char character)
    {
        return character == ' ' || character == '\t' || character == '\n' || character == '\v' || character == '\f'
            || character == '\r';
    }

    // The whole text as one floating-point literal (strtod's forms: "1.5", "-2e3", "inf", "nan", hex).
    std::optional<double> readNumber(std::string_view text)
    {
        // A leading blank is refused here because strtod would skip it. A trailing blank fails the
        // end check below, so "1.5 " gives nothing.
        if (text.empty() || isBlank(text.front()))
            return std::nullopt;
        // A string_view need not end in a NUL, so the text is copied into a string before strtod_l
        // reads it.
        std::string terminated(text);
        char* end = nullptr;
        double value = strtod_l(terminated.c_str(), &end, cLocale());
        // The whole text must be used: "1.5x" stops at "x" and gives nothing.
        if (end != terminated.c_str() + terminated.size())
            return std::nullopt;
        return value;
    }

} // namespace

std::string RealTimeDomain::string(double seconds, HoursFormat showHours, bool showMilliseconds)
{
    const bool negative = seconds < 0;
    // Hours, minutes and seconds come from the magnitude, and the sign is written separately.
    // Clamping to kLargestSeconds keeps every cast below inside long long.
    double x = std::isnan(seconds) ? 0.0 : std::fmin(std::fabs(seconds), kLargestSeconds);
    auto minutes = static_cast<long long>(x / 60);
    auto wholeSeconds = static_cast<long long>(std::fmod(x, 60));

    std::string text = negative ? "-" : "";
    char field[48];
    // Example: 3725.25 s has 62 minutes, so auto_ writes "1:" and leaves 2 minutes, giving
    // "1:02:05.250". With disable the text is "62:05".
    if (showHours == HoursFormat::enable || (showHours == HoursFormat::auto_ && minutes >= 60)) {
        long long hours = minutes / 60;
        std::snprintf(field, sizeof field, "%lld:", hours);
        text += field;
        minutes -= 60 * hours;
    }
    std::snprintf(field, sizeof field, "%02lld:%02lld", minutes, wholeSeconds);
    text += field;
    if (showMilliseconds) {
        // The total count of milliseconds is formatted and only its last three digits are kept,
        // which are the part within the current second. Example: 3725.25 s gives 3725250, which
        // keeps "250". %03lld pads short counts, so 0.05 s gives "050" and there are always at
        // least three characters.
        auto milliseconds = static_cast<long long>(x * 1000);
        int length = std::snprintf(field, sizeof field, "%03lld", milliseconds);
        text += '.';
        text.append(field + length - 3, 3);
    }
    return text;
}

std::optional<double> RealTimeDomain::parse(std::string_view text)
{
    double sign = 1;
    if (!text.empty() && text.front() == '-') {
        sign = -1;
        text.remove_prefix(1);
    }
    // Without a colon the whole text is one number in seconds, which may use strtod forms such as
    // "1e2".
    if (text.find(':') == std::string_view::npos) {
        auto value = readNumber(text);
        if (!value)
            return std::nullopt;
        return sign * *value;
    }
    std::vector<double> fields;
    std::size_t start = 0;
    while (true) {
        auto colon = text.find(':', start);
        auto piece = text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        // Each piece between colons, including an empty one, is read on its own. Example: "1:"
        // gives fields {1, 0}, which is 60 s.
        fields.push_back(readNumber(piece).value_or(0));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    // Example: "-1:02:03" becomes 3 fields, and -(3600 + 120 + 3) gives -3723. Four or more fields
    // give nothing.
    if (fields.size() == 2)
        return sign * (fields[0] * 60 + fields[1]);
    if (fields.size() == 3)
        return sign * (fields[0] * 3600 + fields[1] * 60 + fields[2]);
    return std::nullopt;
}

std::string RealTimeDomain::string(HoursFormat showHours, bool showMilliseconds, double offset) const
{
    return string(m_masterSeconds + offset, showHours, showMilliseconds);
}

RealTimeDomain::DisplayString::DisplayString(std::string compact, std::string full)
    : m_compact(std::move(compact))
    , m_full(std::move(full))
{
}

// Example: 59.2 s gives compact "01:00" because it is rounded up with ceil, and full "00:59.200".
RealTimeDomain::DisplayString::DisplayString(double seconds)
    : m_compact(RealTimeDomain::string(seconds == 0 ? 0.0 : std::ceil(seconds), HoursFormat::auto_, false))
    , m_full(RealTimeDomain::string(seconds, HoursFormat::auto_, true))
{
}

const std::string& RealTimeDomain::DisplayString::string(double width, double widthThreshold) const
{
    // Comparisons with not-a-number are false, so a width or threshold that is not a number
    // selects full.
    return width < widthThreshold ? m_compact : m_full;
}

void RealTimeDomain::DisplayString::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("compact", m_compact);
    container.encode("full", m_full);
}

RealTimeDomain::DisplayString RealTimeDomain::DisplayString::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    return { container.decode<std::string>("compact"), container.decode<std::string>("full") };
}

} // namespace QRVKTime

std::size_t std::hash<QRVKTime::RealTimeDomain::DisplayString>::operator()(
    const QRVKTime::RealTimeDomain::DisplayString& value) const noexcept
{
    std::size_t seed = std::hash<std::string>()(value.compact());
    // Mixes the second hash into the first with shifts and a fixed constant, so swapping the
    // compact and full texts usually gives a different hash.
    return seed ^ (std::hash<std::string>()(value.full()) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}
