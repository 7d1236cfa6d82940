/*
 * Converts between media times and rational-seconds text such as "1001/30000s". Every writer goes
 * through rationalText, which prints "numerator/denominator" plus "s". parse reads that text back
 * into a CMTime. The create overloads first build a Timecode, either from real time, from a sample
 * count or as given, and turn a TimecodeError into no result or into the exact value.
 */
#include "QRVKTime/CMTimeString.hpp"

#include "Platform/Foundation/SignedDecimal.hpp"

#include <cmath>

namespace QRVKTime {

namespace {

    std::string rationalText(std::int64_t numerator, std::int64_t denominator)
    {
        // Covers zero and all negatives, ignoring the denominator: (-5, 600) gives "0s".
        if (numerator < 1)
            return "0s";
        return std::to_string(numerator) + "/" + std::to_string(denominator) + "s";
    }

    std::string rationalText(const Timecode& timecode)
    {
        auto value = timecode.rationalValue();
        return rationalText(value.numerator, value.denominator);
    }

} // namespace

std::string stringValue(const platform::CMTime& time)
{
    return rationalText(time.value, time.timescale);
}

std::optional<platform::CMTime> CMTimeString::parse(std::string_view text)
{
    // A short path for the literal; "0/600s" still reads through the general path as zero at
    // timescale 600.
    if (text == "0s")
        return platform::CMTime::zero();
    std::string stripped;
    stripped.reserve(text.size());
    // Every 's' is removed wherever it stands, so "1s0/600s" reads the same as "10/600".
    for (char character : text)
        if (character != 's')
            stripped += character;
    std::string_view rest = stripped;
    std::string_view valueText = rest;
    std::int32_t timescale = 1;
    if (auto firstSlash = rest.find('/'); firstSlash != std::string_view::npos) {
        valueText = rest.substr(0, firstSlash);
        // The value is cut at the first slash and the timescale after the last one: "1/2/600s"
        // gives value 1 at timescale 600.
        auto timescaleText = rest.substr(rest.rfind('/') + 1);
        if (timescaleText.empty())
            return std::nullopt;
        auto parsed = platform::parseSignedDecimal<std::int32_t>(timescaleText);
        if (!parsed)
            return std::nullopt;
        // A negative or zero timescale passes through unchecked to CMTime::make.
        timescale = *parsed;
    }
    if (valueText.empty())
        return std::nullopt;
    auto value = platform::parseSignedDecimal<std::int64_t>(valueText);
    if (!value)
        return std::nullopt;
    return platform::CMTime::make(*value, timescale);
}

std::optional<std::string> CMTimeString::create(double seconds, FrameRate frameRate)
{
    try {
        return rationalText(Timecode::fromRealTime(seconds, defaultTimecodeProperties(frameRate)));
    } catch (const timecode::TimecodeError&) {
        return std::nullopt;
    }
}

std::optional<std::string> CMTimeString::create(double seconds, double sampleRate, FrameRate frameRate)
{
    // Truncating a rate outside the 64-bit range would be undefined; such a rate is no sample rate.
    if (!std::isfinite(sampleRate) || std::fabs(sampleRate) >= 9.2e18)
        return std::nullopt;
    try {
        auto timecode = Timecode::fromSamples(
            seconds * sampleRate, static_cast<std::int64_t>(sampleRate), defaultTimecodeProperties(frameRate));
        return rationalText(timecode);
    } catch (const timecode::TimecodeError&) {
        return std::nullopt;
    }
}

std::string CMTimeString::create(const Timecode& timecode, bool roundToFrame)
{
    // Rounding is attempted only when there are sub-frames; a timecode already on a frame prints
    // exactly.
    if (roundToFrame && timecode.components().subFrames >= 1) {
        try {
            return rationalText(roundUpToNextFrame(timecode));
        } catch (const timecode::TimecodeError&) {
            // The next frame is past the day: the exact value, sub-frames included.
        }
    }
    return rationalText(timecode);
}

} // namespace QRVKTime
