#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numeric conversions of the audio side: gain between linear amplitude and decibels, decibel
// display texts, taper mapping to and from the unit interval, and four-character codes.
namespace QRVKUtils {

// 20 × log10(value): 1 gives 0, 0 gives -infinity, a negative value NaN.
float dBValue(float value);
// 10 ^ (value / 20): 0 gives 1.
float linearValue(float value);
// The level `value` in dB as display text: "∞" at or below `dBMin`, "0 dB" when it rounds to 0,
// else a sign, the level rounded to one decimal, and " dB" ("-6.0 dB", "+12.3 dB"). The text
// always has one decimal place; `decimalPlaces` is accepted and has no effect.
std::string dBString(float value, int decimalPlaces, float dBMin);

template <typename T> struct ClosedRange {
    T lowerBound;
    T upperBound;
};

// ((value - lo) / (hi - lo)) ^ (1 / taper) and its inverse (hi - lo) × value ^ taper + lo. Nothing
// is clamped or validated: values outside the range may give NaN or results beyond [0, 1].
double normalized(double value, ClosedRange<double> range, double taper);
float normalized(float value, ClosedRange<float> range, float taper);
double denormalized(double value, ClosedRange<double> range, double taper);
float denormalized(float value, ClosedRange<float> range, float taper);

// The code's four bytes, most significant first, read as UTF-8 up to the first zero byte; nothing
// when they are not valid UTF-8. A negative signed code gives nothing.
std::optional<std::string> fourCharCodeToString(std::uint32_t code);
std::optional<std::string> fourCharCodeToString(std::int32_t code);
// The file type text of an HFS type code without its quotes ("abcd" for 'abcd').
std::string fromHFSTypeCode(std::uint32_t code);
// The code of a text of exactly four UTF-8 bytes, first byte most significant. Throws the
// system's error "<text> must be a 4 character string" otherwise.
std::uint32_t fourCharCodeFromString(std::string_view text);

} // namespace QRVKUtils
