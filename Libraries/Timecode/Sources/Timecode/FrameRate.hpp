#pragma once

#include "Timecode/Fraction.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace timecode {

// The SMPTE timecode frame rates, film and video, with non-drop and drop-frame counting.
// A drop-frame rate counts frames at its nominal whole rate and skips frame numbers at the start
// of most minutes so that the count keeps up with the real (1000/1001 slower) clock.
enum class FrameRate {
    _23_976,
    _24,
    _24_98,
    _25,
    _29_97,
    _29_97_drop,
    _30,
    _30_drop,
    _47_952,
    _48,
    _50,
    _59_94,
    _59_94_drop,
    _60,
    _60_drop,
    _90,
    _95_904,
    _96,
    _100,
    _119_88,
    _119_88_drop,
    _120,
    _120_drop,
};

// Every rate, in the library's order.
std::span<const FrameRate> allFrameRates();

// The rate's raw text ("29.97", "29.97d", "120").
std::string_view stringValue(FrameRate rate);
// Reads a raw text back; anything else gives no rate.
std::optional<FrameRate> frameRateFromString(std::string_view text);

// Frames per second, exactly (30000/1001 for 29.97 and 29.97 drop).
Fraction rate(FrameRate rate);
// Seconds per frame, exactly (1001/30000 for 29.97, 1/60 for 60).
Fraction frameDuration(FrameRate rate);

bool isDrop(FrameRate rate);
// The whole number of frames counted per timecode second (30 for 29.97 and 29.97 drop).
int timecodeFramesPerSecond(FrameRate rate);
// Frame numbers skipped at the start of each minute not divisible by ten (0 for non-drop rates).
int framesDroppedPerMinute(FrameRate rate);

} // namespace timecode
