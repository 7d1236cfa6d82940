/*
 * Maps each TimeDisplayFormat to its stored raw value and its menu title through one table, and
 * maps text back by an exact match against that table. Decoding reads a string and resolves it
 * with the raw-value lookup.
 */
#include "QRVKTime/TimeDisplayFormat.hpp"

#include "Platform/Foundation/Decoder.hpp"

namespace QRVKTime {

namespace {

    struct FormatRow {
        TimeDisplayFormat value;
        std::string_view rawValue;
        std::string_view title;
    };
    // The enum value is used as the index into this table, so the rows must stay in the enum's
    // order.
    constexpr std::array<FormatRow, 2> kFormats { {
        { TimeDisplayFormat::timecode, "timecode", "Timecode" },
        { TimeDisplayFormat::seconds, "seconds", "Seconds" },
    } };

} // namespace

std::string rawValue(TimeDisplayFormat format)
{
    return std::string(kFormats[static_cast<std::size_t>(format)].rawValue);
}

std::string title(TimeDisplayFormat format)
{
    return std::string(kFormats[static_cast<std::size_t>(format)].title);
}

std::optional<TimeDisplayFormat> timeDisplayFormatFromRawValue(std::string_view text)
{
    for (const auto& row : kFormats)
        if (row.rawValue == text)
            return row.value;
    return std::nullopt;
}

std::optional<TimeDisplayFormat> timeDisplayFormatFromTitle(std::string_view text)
{
    for (const auto& row : kFormats)
        if (row.title == text)
            return row.value;
    return std::nullopt;
}

TimeDisplayFormat decodeTimeDisplayFormat(const platform::Decoder& decoder)
{
    // The raw-value lookup is handed to decodeRawValue, which resolves the decoded string through
    // it.
    return platform::decodeRawValue<std::string>(decoder, timeDisplayFormatFromRawValue);
}

} // namespace QRVKTime
