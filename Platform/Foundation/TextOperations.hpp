#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Unicode text operations in the platform's shape, through ICU. Texts are UTF-8; invalid
// sequences are read as U+FFFD.
namespace platform {

// <0, 0 or >0 as `a` sorts before, with or after `b` when case is ignored (full case folding).
int caseInsensitiveCompare(std::string_view a, std::string_view b);
// The order file browsers show names in is platform::collation::localizedStandardCompare
// (TextComparison.hpp).
// Every word (a run between blanks, tabs and line breaks) with its first letter upper-case and
// the rest lower-case.
std::string capitalized(std::string_view text);
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
// Without white space and line breaks (Unicode Z categories, U+0009 to U+000D, U+0085) at either end.
std::string trimmingWhitespacesAndNewlines(std::string_view text);
bool isWhitespaceOrNewline(char32_t scalar);
// Letters, marks and digits of every script.
bool isAlphanumeric(char32_t scalar);
bool isUppercaseLetter(char32_t scalar);
// Whether `text` is well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF, no
// sequence cut short. The one check of the platform and the modules.
bool isValidUTF8(std::string_view text);
bool isValidUTF8(std::span<const std::uint8_t> bytes);
// Where UTF-8 text is cut without splitting a character: the start of the character that holds byte
// `at`, found by stepping back over continuation bytes (`at` itself where a character starts there; the
// text's end for `at` at or past it; 0 where only continuation bytes come before).
std::size_t characterStartAtOrBefore(std::string_view text, std::size_t at);
// The end of the character that starts at byte `at`: the next byte that is no continuation byte, or the
// text's end.
std::size_t characterEndAfter(std::string_view text, std::size_t at);

// The whole text as a number the way C's strtod reads it in the "C" locale (decimal and
// hexadecimal forms, exponents, "inf", "nan"); nothing when any of it is left over, when it is
// empty or when it starts with white space.
std::optional<double> parseDouble(std::string_view text);
std::optional<float> parseFloat(std::string_view text);

// The text in Unicode normal form C (canonically composed); ill-formed UTF-8 is kept as it is.
std::string canonicallyComposed(std::string_view text);
// Whether two texts are canonically equivalent (letter case matters).
bool canonicallyEquivalent(std::string_view a, std::string_view b);

} // namespace platform
