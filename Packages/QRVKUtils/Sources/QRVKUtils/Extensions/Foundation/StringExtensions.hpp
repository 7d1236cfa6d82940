#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Small text operations: flags and numbers from text, comparisons, delimited lists, abbreviations
// and title case, percent-encoding for addresses, and C character arrays as text.
namespace QRVKUtils {

// The no-break space U+00A0.
inline const std::string nbsp = "\u00A0";
// Letters, digits, blank, plus, minus and underscore (K twice, as it has always been spelt).
inline constexpr std::string_view abbreviationAlphabet
    = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLKMNOPQRSTUVWXYZ1234567890+-_";

// The characters of a C character array: UTF-8 up to the first zero when that is valid and not
// empty, otherwise every byte as two lower-case hexadecimal digits; nothing for no characters.
std::optional<std::string> stringMirroringCChar(std::span<const char> characters);
template <std::size_t N> std::optional<std::string> stringMirroringCChar(const char (&characters)[N])
{
    return stringMirroringCChar(std::span<const char>(characters, N));
}

// "true" in any case, or exactly "1"; nothing is trimmed.
bool boolValue(std::string_view text);
bool equalsIgnoringCase(std::string_view text, std::string_view other);
// Only the characters of the abbreviation alphabet, in order; blanks stay.
std::string onlyASCIIAlphanumericsPlusMinusUnderscore(std::string_view text);
// Every no-break space removed; other white space untouched.
std::string normalizedWhitespaces(std::string_view text);
// Up to four capitals; else the initials of blank-separated words; else the first two
// characters; else nothing — upper-cased, after filtering through the abbreviation alphabet.
std::string abbreviated(std::string_view text);
// The four-character code of a text of exactly four UTF-8 bytes.
std::optional<std::uint32_t> fourCharCode(std::string_view text);
// "fooBar" gives "Foo Bar": a blank before every ASCII capital, trimmed, then capitalised.
std::string titleCased(std::string_view text);
// Whether `text` sorts before (`ascending`) or after `other` in file-browser order; equal texts
// give false both ways.
bool standardCompare(std::string_view text, std::string_view other, bool ascending);
// The pieces between the delimiters, trimmed; empty pieces and repeats dropped unless allowed,
// pieces starting with NUL always dropped. Order is kept.
std::vector<std::string> splitDelimited(
    std::string_view text, std::string_view delimiter, bool allowDuplicates, bool allowEmptyElements);
// The whole text as a 32-bit float; nothing when it is not all number.
std::optional<float> auValue(std::string_view text);
// Every character outside `urlAllowed` as percent-encoded UTF-8; nothing for text that is not UTF-8.
std::optional<std::string> urlEncoded(std::string_view text);
// `urlEncoded` with blanks as "+".
std::optional<std::string> urlQueryEncoded(std::string_view text);
// Letters, marks and digits of every script, and "-", ".", "_", "~".
bool urlAllowed(char32_t scalar);

} // namespace QRVKUtils
