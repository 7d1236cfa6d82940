/*
 * Numeric conversions for audio: gain between amplitude and decibels, a decibel display text,
 * taper mapping between a range and the unit interval, and four-character codes to and from text.
 * Codes are split into bytes with the most significant byte first, and UTF-8 validity decides
 * whether a code reads as text.
 */
#include "QRVKUtils/Extensions/Foundation/AudioNumericExtensions.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

#include <unicode/utf8.h>

#include <charconv>
#include <cmath>

namespace QRVKUtils {

namespace {

    // The shortest text that reads back as the same float, with at least one decimal ("6.0").
    std::string shortestFloatText(float value)
    {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string text(buffer, result.ptr);
        // to_chars gives "6" for 6.0f, so ".0" is appended; texts with an exponent, and inf or
        // nan, are left as they are.
        if (text.find_first_of(".en") == std::string::npos)
            text += ".0";
        return text;
    }

    // The platform's quoted file type text of an HFS code: the four bytes between apostrophes,
    // zero bytes left out, bytes beyond ASCII as the Latin-1 letters they stand for.
    std::string fileTypeForHFSTypeCode(std::uint32_t code)
    {
        std::string text = "'";
        for (int shift = 24; shift >= 0; shift -= 8) {
            auto byte = static_cast<unsigned char>(code >> shift);
            if (byte == 0)
                continue;
            if (byte < 0x80) {
                text += static_cast<char>(byte);
            } else {
                // A Latin-1 byte becomes two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9.
                text += static_cast<char>(0xC0 | (byte >> 6));
                text += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        return text + "'";
    }

} // namespace

float dBValue(float value)
{
    return 20.0f * std::log10(value);
}

float linearValue(float value)
{
    return std::pow(10.0f, value / 20.0f);
}

std::string dBString(float value, int, float dBMin)
{
    // Rounding to tenths comes before the zero test: -0.04 rounds to -0.0, which equals 0 and
    // reads "0 dB", while -6.04 gives "-6.0 dB".
    float rounded = std::round(value * 10.0f) / 10.0f;
    if (value <= dBMin)
        return "\u221E";
    if (rounded == 0)
        return "0 dB";
    return std::string(value > 0 ? "+" : "-") + shortestFloatText(std::fabs(rounded)) + " dB";
}

double normalized(double value, ClosedRange<double> range, double taper)
{
    // Example: 5 in [0, 10] with taper 2 gives 0.5 ^ 0.5 ≈ 0.707, and denormalized with the same
    // taper returns 5.
    return std::pow((value - range.lowerBound) / (range.upperBound - range.lowerBound), 1.0 / taper);
}

float normalized(float value, ClosedRange<float> range, float taper)
{
    return std::pow((value - range.lowerBound) / (range.upperBound - range.lowerBound), 1.0f / taper);
}

double denormalized(double value, ClosedRange<double> range, double taper)
{
    return (range.upperBound - range.lowerBound) * std::pow(value, taper) + range.lowerBound;
}

float denormalized(float value, ClosedRange<float> range, float taper)
{
    return (range.upperBound - range.lowerBound) * std::pow(value, taper) + range.lowerBound;
}

std::optional<std::string> fourCharCodeToString(std::uint32_t code)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto byte = static_cast<char>(code >> shift);
        // Bytes after the first zero are dropped: 0x61626300 gives "abc", and a code whose top
        // byte is zero gives an empty string.
        if (byte == 0)
            break;
        bytes += byte;
    }
    std::int32_t index = 0;
    auto length = static_cast<std::int32_t>(bytes.size());
    while (index < length) {
        UChar32 character;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(bytes.data()), index, length, character);
        // U8_NEXT reports ill-formed input as a negative character, and the replacement character
        // itself is refused as well.
        if (character < 0 || character == 0xFFFD)
            return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> fourCharCodeToString(std::int32_t code)
{
    if (code < 0)
        return std::nullopt;
    return fourCharCodeToString(static_cast<std::uint32_t>(code));
}

std::string fromHFSTypeCode(std::uint32_t code)
{
    auto text = fileTypeForHFSTypeCode(code);
    std::size_t characters = 0;
    // Characters are counted by skipping UTF-8 continuation bytes, so a Latin-1 letter counts
    // once.
    for (unsigned char byte : text)
        characters += (byte & 0xC0) != 0x80;
    // Six characters are four code characters plus the quotes; when a zero byte was dropped the
    // quotes stay, so 0x61626300 gives "'abc'".
    if (characters == 6 && text.front() == '\'' && text.back() == '\'')
        return text.substr(1, text.size() - 2);
    return text;
}

std::uint32_t fourCharCodeFromString(std::string_view text)
{
    // The size is counted in bytes, so a text of fewer than four characters with a multi-byte
    // character can pass; "abcd" gives 0x61626364.
    if (text.size() != 4)
        throw makeError(std::string(text) + " must be a 4 character string");
    std::uint32_t code = 0;
    for (unsigned char byte : text)
        code = (code << 8) | byte;
    return code;
}

} // namespace QRVKUtils
