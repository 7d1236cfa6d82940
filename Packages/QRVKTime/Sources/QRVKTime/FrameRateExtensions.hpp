#pragma once

#include "Timecode/FrameRate.hpp"

#include <optional>
#include <string_view>

namespace QRVKTime {

using timecode::FrameRate;

// The rate a video format of `fps` pictures (fields when interlaced) a second is counted in,
// without drop frame. Loose matching: 23.98 finds 23.976.
std::optional<FrameRate> frameRateWithFps(float fps, bool interlaced);

// Reads a stored rate: the current texts ("29.97d"), then the library's own reading, then the
// older names ("_29_97_drop"). Matching is exact and case-sensitive.
std::optional<FrameRate> frameRateWithBackwardsCompatibleStringValue(std::string_view text);
// Reads one of the older names ("_23_976" … "_120_drop"); the 90 rate has none.
std::optional<FrameRate> frameRateWithLegacyStringValue(std::string_view text);

// The current stored text of a rate ("23.976" … "120d"), the same as the library's raw text.
std::string_view backwardsCompatibleStringValue(FrameRate rate);
// The older stored name of a rate; none for 90.
std::optional<std::string_view> legacyStringValue(FrameRate rate);

// The whole part of the frames per second: 23.976 gives 23, not 24.
float floatValue(FrameRate rate);
// One frame in seconds: 1/60 for 60, 1001/30000 for 29.97.
double frameDurationInSeconds(FrameRate rate);

// The six non-drop rates that run 1000/1001 slower than their whole rate (95.904 is not one of them).
bool isFractional(FrameRate rate);
// 1.001 for the drop-frame rates, 1.0 for every other rate.
double timeMultiplier(FrameRate rate);

} // namespace QRVKTime
