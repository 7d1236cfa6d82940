/*
 * Helpers for the module's timecodes: default settings, reading typed timecode text into
 * components, rounding up to a whole frame, conversion to a media time, and zero. Parsing cuts the
 * text into groups, by separators or, when there are none and the text is longer than a frames
 * field, in pairs of characters from the end. The number of groups then decides which fields they
 * fill. The two rounding functions differ in the settings of their result and in what they do past
 * the day.
 */
#include "QRVKTime/TimecodeExtensions.hpp"

#include "Platform/Foundation/SignedDecimal.hpp"

#include <vector>

namespace QRVKTime {

namespace {

    // Any of these ends a group, and they mean the same, so "1;02.03" reads as three groups.
    constexpr std::string_view kSeparators = ":;.";

    // The rates whose frames field has three digits.
    bool hasThreeDigitFrames(FrameRate rate)
    {
        return rate == FrameRate::_119_88 || rate == FrameRate::_119_88_drop || rate == FrameRate::_120
            || rate == FrameRate::_120_drop;
    }

    // Byte offsets where each UTF-8 character starts, so groups are cut by characters as typed.
    std::vector<std::size_t> characterStarts(std::string_view text)
    {
        std::vector<std::size_t> starts;
        // A byte is a character start unless it is a UTF-8 continuation byte (bits 10xxxxxx).
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
                starts.push_back(i);
        return starts;
    }

    // Groups of two characters counted from the end of characters [first, last).
    void appendPairsFromEnd(std::string_view text, const std::vector<std::size_t>& starts, std::size_t first,
        std::size_t last, std::vector<std::string_view>& groups)
    {
        // A character index at or past the end maps to the end of the text, so the last group runs
        // to the end.
        auto offset
            = [&](std::size_t character) { return character < starts.size() ? starts[character] : text.size(); };
        std::size_t position = first;
        // With an odd count the first group takes one character so the rest pair up with the end:
        // "1000000" gives "1", "00", "00", "00".
        std::size_t firstLength = (last - first) % 2 == 1 ? 1 : 2;
        while (position < last) {
            std::size_t length = position == first ? firstLength : 2;
            groups.push_back(text.substr(offset(position), offset(position + length) - offset(position)));
            position += length;
        }
    }

} // namespace

timecode::Properties defaultTimecodeProperties(FrameRate rate)
{
    return { rate, 100, timecode::UpperLimit::max24Hours };
}

std::optional<Components> parseUnformattedTimecode(std::string_view text, FrameRate frameRate)
{
    std::vector<std::string_view> groups;
    const bool threeDigits = hasThreeDigitFrames(frameRate);
    const auto starts = characterStarts(text);
    const std::size_t count = starts.size();
    // Text no longer than a frames field, such as "12", takes the separator path instead and
    // becomes one frames group.
    if (text.find_first_of(kSeparators) == std::string_view::npos && count > (threeDigits ? 3u : 2u)) {
        if (threeDigits) {
            // At 120, "1234567" gives "12", "34" and then "567": minutes 12, seconds 34, frames
            // 567.
            appendPairsFromEnd(text, starts, 0, count - 3, groups);
            groups.push_back(text.substr(starts[count - 3]));
        } else {
            appendPairsFromEnd(text, starts, 0, count, groups);
        }
        // Digit strings fill at most hours to frames: nine or more characters at two-digit rates,
        // ten or more at three-digit ones, give nothing.
        if (groups.size() >= 5)
            return std::nullopt;
    } else {
        std::size_t start = 0;
        while (true) {
            auto separator = text.find_first_of(kSeparators, start);
            // With no separator left, the substring runs to the end; a trailing separator gives an
            // empty last group.
            groups.push_back(text.substr(start, separator == std::string_view::npos ? separator : separator - start));
            if (separator == std::string_view::npos)
                break;
            start = separator + 1;
        }
    }
    if (groups.size() > 5)
        return std::nullopt;

    std::int64_t values[5] {};
    for (std::size_t i = 0; i < groups.size(); ++i)
        values[i] = platform::parseSignedDecimal<std::int64_t>(groups[i]).value_or(0);
    Components c;
    // Four groups fall to the default case too, where sub-frames stay 0 from the zeroed array:
    // "1:02:03:04" is hours 1, minutes 2, seconds 3, frames 4.
    switch (groups.size()) {
    case 1:
        c.frames = values[0];
        break;
    case 2:
        c.seconds = values[0];
        c.frames = values[1];
        break;
    case 3:
        c.minutes = values[0];
        c.seconds = values[1];
        c.frames = values[2];
        break;
    default:
        c.hours = values[0];
        c.minutes = values[1];
        c.seconds = values[2];
        c.frames = values[3];
        c.subFrames = values[4];
        break;
    }
    return c;
}

Timecode roundedValue(const Timecode& timecode)
{
    // Without sub-frames the timecode is returned as it is, in its own settings.
    if (timecode.components().subFrames < 1)
        return timecode;
    // A frame count of 120 with sub-frames becomes frame 121 with 0 of 100 sub-frames; past the
    // day, fromFrameCount throws and the input comes back.
    auto next = timecode.frameCount().wholeFrames + 1;
    try {
        return Timecode::fromFrameCount({ next, 0, 100 }, defaultTimecodeProperties(timecode.frameRate()));
    } catch (const timecode::TimecodeError&) {
        return timecode;
    }
}

Timecode roundUpToNextFrame(const Timecode& timecode)
{
    if (timecode.components().subFrames < 1)
        return timecode;
    // One frame added and the sub-frames dropped: 01:05 with 40 sub-frames becomes 01:06.
    return timecode.adding({ .frames = 1 }).withoutSubFrames();
}

platform::CMTime cmTime(const Timecode& timecode)
{
    // Every rate's frame duration has a denominator far inside a 32-bit timescale.
    auto timescale = static_cast<std::int32_t>(timecode::frameDuration(timecode.frameRate()).denominator);
    return platform::CMTime::makeWithSeconds(timecode.realTimeValue(), timescale);
}

Timecode zero(const Timecode& timecode)
{
    return Timecode(defaultTimecodeProperties(timecode.frameRate()));
}

} // namespace QRVKTime
