#pragma once

#include "Timecode/Fraction.hpp"
#include "Timecode/FrameRate.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace timecode {

// The fields of a timecode label. Fields are signed and unchecked here, so a caller can hold an
// out-of-range value (frame 29 at 25 frames per second) until it makes a timecode from it.
struct Components {
    std::int64_t days = 0;
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
    std::int64_t frames = 0;
    std::int64_t subFrames = 0;

    bool operator==(const Components&) const = default;
};

// How far a timecode may count before it wraps round: one day, or a hundred days.
enum class UpperLimit { max24Hours, max100Days };

// The settings every timecode carries.
struct Properties {
    FrameRate frameRate = FrameRate::_24;
    // Sub-frames per frame; 1 or more.
    int subFramesBase = 100;
    UpperLimit upperLimit = UpperLimit::max24Hours;

    bool operator==(const Properties&) const = default;
};

// What to do with a value that is not a valid timecode in its settings.
enum class Validation {
    // Below zero gives zero, at or past the upper limit gives the last sub-frame before it; in
    // between, each field is brought into its own range, and a label that drop-frame counting skips
    // moves up to the first counted frame of its minute.
    clamping,
    // The value is taken modulo the upper limit, so one frame before zero is the last frame of the day.
    wrapping,
};

// A position counted in whole frames plus sub-frames of a base.
struct FrameCount {
    std::int64_t wholeFrames = 0;
    std::int64_t subFrames = 0;
    int subFramesBase = 100;

    double doubleValue() const
    {
        return static_cast<double>(wholeFrames) + static_cast<double>(subFrames) / subFramesBase;
    }
    bool isZero() const { return wholeFrames == 0 && subFrames == 0; }
    bool operator==(const FrameCount&) const = default;
};

// Options of the text form; the default is HH:MM:SS:FF (";" before the frames at drop-frame rates).
struct StringFormat {
    bool showSubFrames = false; // appends ".SS"
    bool alwaysShowDays = false; // "0 00:00:00:00"; days are written anyway when there are any
    bool filenameCompatible = false; // "_" in place of ":", ";" and the blank after the days
};

// A value that is not a valid timecode where one was required.
class TimecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An SMPTE timecode: a label (days, hours, minutes, seconds, frames, sub-frames) that is always
// valid in its settings. Drop-frame rates count their labels as ST 12-1 does: at 29.97 the frame
// numbers 0 and 1 are skipped at the start of each minute except every tenth, 0 to 3 at 59.94.
//
// Strict constructions throw TimecodeError; constructions with a Validation always succeed.
class Timecode {
public:
    // Zero in `properties`.
    explicit Timecode(const Properties& properties = {});

    static Timecode fromComponents(const Components& components, const Properties& properties);
    static Timecode fromComponents(const Components& components, const Properties& properties, Validation rule);
    // The timecode at a real time: the frame that is playing `seconds` after zero, sub-frames
    // truncated. Strict construction refuses negative and non-finite times and times at or past the
    // upper limit.
    static Timecode fromRealTime(double seconds, const Properties& properties);
    static Timecode fromRealTime(double seconds, const Properties& properties, Validation rule);
    static Timecode fromFrameCount(const FrameCount& count, const Properties& properties);
    static Timecode fromFrameCount(const FrameCount& count, const Properties& properties, Validation rule);
    // The timecode `samples` samples after zero at a whole sample rate (strict).
    static Timecode fromSamples(double samples, std::int64_t sampleRate, const Properties& properties);
    // Reads "[D ]HH:MM:SS:FF[.SS]" (";" accepted before the frames; fields of any width), strictly.
    static Timecode fromString(std::string_view text, const Properties& properties);

    const Components& components() const { return m_components; }
    const Properties& properties() const { return m_properties; }
    FrameRate frameRate() const { return m_properties.frameRate; }

    // Moves to a real time and keeps the settings.
    void setRealTime(double seconds, Validation rule);
    // This timecode moved on by the frames that `components` count; throws when the sum is below
    // zero or reaches the upper limit.
    Timecode adding(const Components& components) const;
    // The same frame without its sub-frames.
    Timecode withoutSubFrames() const;

    FrameCount frameCount() const;
    // Seconds after zero.
    double realTimeValue() const;
    // Seconds after zero, exactly, in lowest terms (one frame at 29.97 is 1001/30000).
    Fraction rationalValue() const;

    std::string stringValue(const StringFormat& format = {}) const;

    // Same label in the same settings.
    bool operator==(const Timecode&) const = default;
    // Earlier in real time; works across settings.
    friend bool operator<(const Timecode& lhs, const Timecode& rhs);

private:
    Timecode(const Components& components, const Properties& properties)
        : m_components(components)
        , m_properties(properties)
    {
    }

    Components m_components;
    Properties m_properties;
};

// The frames that a label counts from zero at a rate, with its sub-frames, without validating it
// (saturated to the 64-bit range). Labels that drop-frame counting skips count as the frames before them.
FrameCount frameCount(const Components& components, const Properties& properties);

} // namespace timecode
