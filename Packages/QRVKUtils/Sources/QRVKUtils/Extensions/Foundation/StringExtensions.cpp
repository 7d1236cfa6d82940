/*
 * Text helpers working on UTF-8 bytes. A scalar walker built on ICU's U8_NEXT drives
 * percent-encoding, and a plain splitter, components, underlies no-break space removal,
 * abbreviations, delimited lists and query encoding. Locale-aware comparison, trimming and case
 * changes are left to the platform layer.
 */
#include "QRVKUtils/Extensions/Foundation/StringExtensions.hpp"

#include "QRVKUtils/Extensions/Foundation/AudioNumericExtensions.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/TextComparison.hpp"
#include "Platform/Foundation/TextOperations.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>

namespace QRVKUtils {

namespace {

    // Calls `visit(scalar, bytes)` for each scalar of valid UTF-8; false on an invalid sequence.
    template <typename Visit> bool forEachScalar(std::string_view text, Visit&& visit)
    {
        auto length = static_cast<std::int32_t>(text.size());
        auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        // U8_NEXT moves index past one sequence, and the bytes between start and index are that
        // scalar's UTF-8. So "é" (C3 A9) is visited as U+00E9 with a two-byte view.
        for (std::int32_t index = 0; index < length;) {
            std::int32_t start = index;
            UChar32 scalar;
            U8_NEXT(bytes, index, length, scalar);
            // ICU gives a negative scalar for an ill-formed sequence, and the walk stops there
            // after the earlier scalars have already been visited.
            if (scalar < 0)
                return false;
            visit(static_cast<char32_t>(scalar),
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(index - start)));
        }
        return true;
    }

    std::vector<std::string_view> components(std::string_view text, std::string_view separator)
    {
        std::vector<std::string_view> pieces;
        // An empty separator cannot split, so the whole text is one piece.
        if (separator.empty())
            return { text };
        std::size_t start = 0;
        while (true) {
            auto found = text.find(separator, start);
            if (found == std::string_view::npos) {
                pieces.push_back(text.substr(start));
                return pieces;
            }
            // Adjacent and trailing separators give empty pieces: "a,,b," split on "," gives "a",
            // "", "b", "".
            pieces.push_back(text.substr(start, found - start));
            start = found + separator.size();
        }
    }

} // namespace

std::optional<std::string> stringMirroringCChar(std::span<const char> characters)
{
    if (characters.empty())
        return std::nullopt;
    std::string_view upToZero(
        characters.data(), std::find(characters.begin(), characters.end(), '\0') - characters.begin());
    // {'h','i','\0'} gives "hi". A leading zero leaves an empty prefix, which falls through to
    // hex.
    if (!upToZero.empty() && platform::isValidUTF8(upToZero))
        return std::string(upToZero);
    std::string hex;
    // Hex covers every byte of the array, including those after the first zero: {'\0','A'} gives
    // "0041".
    for (char character : characters) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02hhx", static_cast<unsigned char>(character));
        hex += pair;
    }
    return hex;
}

bool boolValue(std::string_view text)
{
    // Only four-character texts are lowered and compared, so "TRUE" is true while " 1" and "yes"
    // are false.
    if (text.size() == 4) {
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "true")
            return true;
    }
    return text == "1";
}

bool equalsIgnoringCase(std::string_view text, std::string_view other)
{
    return platform::caseInsensitiveCompare(text, other) == 0;
}

std::string onlyASCIIAlphanumericsPlusMinusUnderscore(std::string_view text)
{
    std::string kept;
    for (char character : text) {
        if (character != '\0' && abbreviationAlphabet.find(character) != std::string_view::npos)
            kept += character;
    }
    return kept;
}

std::string normalizedWhitespaces(std::string_view text)
{
    std::string result;
    // Joining the pieces found between no-break spaces drops every one of them.
    for (auto piece : components(text, nbsp))
        result += piece;
    return result;
}

std::string abbreviated(std::string_view text)
{
    auto filtered = onlyASCIIAlphanumericsPlusMinusUnderscore(text);
    std::string letters;
    for (char character : filtered) {
        // Capitals are taken from the filtered text, so "Quick Brown Fox" gives "QBF". One capital
        // is not enough, so "Hello" reaches the first-two rule and gives "HE".
        if (character >= 'A' && character <= 'Z' && letters.size() < 4)
            letters += character;
    }
    std::string result;
    if (letters.size() >= 2) {
        result = letters;
    } else if (filtered.find(' ') != std::string::npos) {
        // Empty pieces from repeated blanks are skipped, so "hello  world" gives "hw", upper-cased
        // to "HW".
        for (auto piece : components(filtered, " ")) {
            if (!piece.empty())
                result += piece.front();
        }
    } else if (filtered.size() >= 2) {
        result = filtered.substr(0, 2);
    }
    return platform::uppercased(result);
}

std::optional<std::uint32_t> fourCharCode(std::string_view text)
{
    try {
        // Any platform::Error from the conversion becomes nothing.
        return fourCharCodeFromString(text);
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

std::string titleCased(std::string_view text)
{
    std::string spaced;
    for (char character : text) {
        // "FooBar" becomes " Foo Bar", and the trim then removes the leading blank.
        if (character >= 'A' && character <= 'Z')
            spaced += ' ';
        spaced += character;
    }
    return platform::capitalized(platform::trimmingWhitespacesAndNewlines(spaced));
}

bool standardCompare(std::string_view text, std::string_view other, bool ascending)
{
    const auto order = platform::collation::localizedStandardCompare(text, other);
    // Equal texts compare as neither ascending nor descending, so both directions give false.
    return order
        == (ascending ? platform::ComparisonResult::orderedAscending : platform::ComparisonResult::orderedDescending);
}

std::vector<std::string> splitDelimited(
    std::string_view text, std::string_view delimiter, bool allowDuplicates, bool allowEmptyElements)
{
    std::vector<std::string> result;
    for (auto piece : components(text, delimiter)) {
        auto trimmed = platform::trimmingWhitespacesAndNewlines(piece);
        if (trimmed.empty()) {
            // Empty pieces are kept before the duplicate check, so several empty elements can
            // appear even when duplicates are not allowed.
            if (allowEmptyElements)
                result.push_back(trimmed);
            continue;
        }
        if (trimmed.front() == '\0')
            continue;
        // Duplicates are found by a linear search of the pieces kept so far, so "a, b,a" gives
        // "a", "b".
        if (!allowDuplicates && std::find(result.begin(), result.end(), trimmed) != result.end())
            continue;
        result.push_back(std::move(trimmed));
    }
    return result;
}

std::optional<float> auValue(std::string_view text)
{
    return platform::parseFloat(text);
}

bool urlAllowed(char32_t scalar)
{
    return platform::isAlphanumeric(scalar) || scalar == '-' || scalar == '.' || scalar == '_' || scalar == '~';
}

std::optional<std::string> urlEncoded(std::string_view text)
{
    std::string encoded;
    bool valid = forEachScalar(text, [&](char32_t scalar, std::string_view bytes) {
        if (urlAllowed(scalar)) {
            // Allowed scalars are copied as their own UTF-8 bytes. Each byte of any other scalar
            // becomes "%" and two upper-case hex digits, so "a b/" gives "a%20b%2F".
            encoded += bytes;
            return;
        }
        for (unsigned char byte : bytes) {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    });
    if (!valid)
        return std::nullopt;
    return encoded;
}

std::optional<std::string> urlQueryEncoded(std::string_view text)
{
    auto encoded = urlEncoded(text);
    if (!encoded)
        return std::nullopt;
    std::string result;
    // A literal "%" in the input has already become "%25", so only blanks appear as "%20" here: "a
    // b" gives "a+b".
    auto pieces = components(*encoded, "%20");
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        if (index > 0)
            result += '+';
        result += pieces[index];
    }
    return result;
}

} // namespace QRVKUtils
