#pragma once

#include "QRVKTime/TimecodeExtensions.hpp"

#include "Platform/Media/CMTime.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace QRVKTime {

// One second.
inline platform::CMTime cmTimeOne()
{
    return platform::CMTime::make(1, 1);
}
// The timescale of video editing interchange: 600 ticks a second.
inline constexpr std::int32_t cmTimeScaleVideo = 600;

// "value/timescale" + "s" (1001/30000s), or "0s" for zero and any negative value.
std::string stringValue(const platform::CMTime& time);

// Media times as rational-seconds text, the notation of the video editor's interchange XML.
struct CMTimeString {
    CMTimeString() = delete;

    // "0s" is zero; otherwise every "s" is dropped and "value/timescale" (or a bare value, timescale
    // 1) read as whole numbers. Pieces between the first and the last "/" are ignored. Nothing for
    // an empty or unreadable value or timescale. A timescale of 0 gives an invalid time.
    static std::optional<platform::CMTime> parse(std::string_view text);
    // The exact text of the timecode at that real time; nothing when there is none (negative, a
    // day or more).
    static std::optional<std::string> create(double seconds, FrameRate frameRate);
    // The same, from the sample count seconds × sampleRate at the whole sample rate. Nothing also
    // for a sample rate that is not finite or not a positive whole-number range.
    static std::optional<std::string> create(double seconds, double sampleRate, FrameRate frameRate);
    // The exact text of a timecode; with `roundToFrame`, of the next whole frame when it has
    // sub-frames (unless that frame is past the day).
    static std::string create(const Timecode& timecode, bool roundToFrame);
};

} // namespace QRVKTime
