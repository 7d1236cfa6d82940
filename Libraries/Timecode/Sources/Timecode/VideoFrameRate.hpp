#pragma once

#include "Timecode/FrameRate.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace timecode {

// The frame rates of video formats: a picture rate with progressive (p) or interlaced (i) scan.
// Interlaced rates are named by their field rate (50i carries 25 frames a second).
enum class VideoFrameRate {
    _23_98p,
    _24p,
    _24_98p,
    _25p,
    _29_97p,
    _30p,
    _47_95p,
    _48p,
    _50p,
    _59_94p,
    _60p,
    _90p,
    _95_9p,
    _96p,
    _100p,
    _119_88p,
    _120p,
    _50i,
    _59_94i,
    _60i,
};

std::span<const VideoFrameRate> allVideoFrameRates();

std::string_view stringValue(VideoFrameRate rate);
bool isInterlaced(VideoFrameRate rate);
// Pictures (fields, for an interlaced rate) per second, exactly.
Fraction rate(VideoFrameRate rate);

// Finds the video rate for a number of pictures (or fields) per second and a scan. Strict matching
// wants the number to the thousandth (23.976 for 24000/1001); loose matching takes the nearest rate
// within 0.01 per second, so a rounded 23.98 or a float-widened 29.97 still finds its rate.
std::optional<VideoFrameRate> videoFrameRate(double fps, bool interlaced, bool strict);

// The timecode rate that counts this video rate, with or without drop-frame counting. No rate when
// the timecode has no such counting (24p with drop frame).
std::optional<FrameRate> timecodeFrameRate(VideoFrameRate rate, bool drop);

} // namespace timecode
