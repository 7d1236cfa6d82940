#pragma once

#include "QRVKTime/FrameRateExtensions.hpp"

#include "Platform/Media/CMTime.hpp"
#include "Timecode/Timecode.hpp"

#include <optional>
#include <string_view>

namespace QRVKTime {

using timecode::Components;
using timecode::Timecode;

// The settings this module makes its timecodes in: 100 sub-frames a frame, a 24-hour day.
timecode::Properties defaultTimecodeProperties(FrameRate rate);

// Reads a timecode typed with or without separators (":", ";", "."). Without separators, digits
// group in twos from the end ("1000000" is 1:00:00:00); at 119.88 and 120 the frames take the last
// three. One to five groups fill frames, seconds, minutes, hours and sub-frames as typed; a group
// that is no whole number counts as 0. Nothing for more groups. Fields are not validated here.
std::optional<Components> parseUnformattedTimecode(std::string_view text, FrameRate frameRate);

// The next whole frame, in the default settings at the timecode's rate, when there are sub-frames;
// the timecode itself when there are none or the next frame is past the day.
Timecode roundedValue(const Timecode& timecode);
// The next whole frame in the timecode's own settings when there are sub-frames; throws
// timecode::TimecodeError when that frame is past the day.
Timecode roundUpToNextFrame(const Timecode& timecode);
// The real time at the timescale of the rate's frame duration (30000 at 29.97, 25 at 25).
platform::CMTime cmTime(const Timecode& timecode);
// Zero in the default settings at the timecode's rate.
Timecode zero(const Timecode& timecode);

} // namespace QRVKTime
