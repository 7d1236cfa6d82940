#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Decoder;
}

namespace QRVKTime {

// What a time field shows. Stored settings keep it as its raw value, a bare string.
enum class TimeDisplayFormat { timecode, seconds };

inline constexpr std::array<TimeDisplayFormat, 2> allTimeDisplayFormats { TimeDisplayFormat::timecode,
    TimeDisplayFormat::seconds };

// "timecode", "seconds".
std::string rawValue(TimeDisplayFormat format);
// The menu title: "Timecode", "Seconds".
std::string title(TimeDisplayFormat format);
// Exactly one of the raw values; anything else gives nothing.
std::optional<TimeDisplayFormat> timeDisplayFormatFromRawValue(std::string_view text);
// The first format whose title is exactly the text; anything else gives nothing.
std::optional<TimeDisplayFormat> timeDisplayFormatFromTitle(std::string_view text);

// Reads the stored form: a string that is one of the raw values. Another string throws
// dataCorrupted, a value that is no string typeMismatch. (Encoding writes the raw value as it is.)
TimeDisplayFormat decodeTimeDisplayFormat(const platform::Decoder& decoder);

} // namespace QRVKTime
