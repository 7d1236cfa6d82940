/*
 * Implements the UTF-8 text helpers on top of ICU. Most operations convert the string_view to an
 * ICU UnicodeString (UTF-16) through unicode(), work there, and convert back with utf8().
 * Trimming, validation and character boundaries instead walk the UTF-8 bytes directly, with ICU's
 * U8 macros or plain bit tests. Case mapping uses the root locale, so results do not follow the
 * process's locale. Number parsing goes through strtod_l/strtof_l with one "C" locale object,
 * created on first use and shared by every call.
 */
#include "Platform/Foundation/TextOperations.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>

namespace platform {

namespace {

    icu::UnicodeString unicode(std::string_view text)
    {
        return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    }

    std::string utf8(const icu::UnicodeString& text)
    {
        std::string out;
        text.toUTF8String(out);
        return out;
    }

    int sign(int value)
    {
        // Reduces ICU's comparison result to -1, 0 or 1: for 7, (1) - (0) gives 1; for -3, (0) -
        // (1) gives -1.
        return (value > 0) - (value < 0);
    }

    locale_t cLocale()
    {
        // Built once, because a function-local static is initialized a single time even when
        // threads race. Number parsing then always reads '.' as the decimal point, whatever locale
        // the process has set.
        static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
        return locale;
    }

    bool startsAcceptably(std::string_view text)
    {
        return !text.empty() && !isWhitespaceOrNewline(static_cast<unsigned char>(text.front()));
    }

} // namespace

int caseInsensitiveCompare(std::string_view a, std::string_view b)
{
    return sign(unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT));
}

std::string capitalized(std::string_view text)
{
    auto source = unicode(text);
    icu::UnicodeString out;
    bool startOfWord = true;
    // Steps one code point at a time. `piece` is that code point's one or two UTF-16 units, so a
    // surrogate pair is never split. Upper-casing a piece can lengthen it, as "ß" becomes "SS".
    // Example: "hELLO wORLD" gives "Hello World".
    for (std::int32_t index = 0; index < source.length();) {
        UChar32 scalar = source.char32At(index);
        std::int32_t next = source.moveIndex32(index, 1);
        icu::UnicodeString piece(source, index, next - index);
        if (isWhitespaceOrNewline(static_cast<char32_t>(scalar))) {
            startOfWord = true;
        } else if (startOfWord) {
            piece.toUpper(icu::Locale::getRoot());
            startOfWord = false;
        } else {
            piece.toLower(icu::Locale::getRoot());
        }
        out += piece;
        index = next;
    }
    return utf8(out);
}

std::string uppercased(std::string_view text)
{
    return utf8(unicode(text).toUpper(icu::Locale::getRoot()));
}

std::string lowercased(std::string_view text)
{
    return utf8(unicode(text).toLower(icu::Locale::getRoot()));
}

bool isWhitespaceOrNewline(char32_t scalar)
{
    // Tab, line feed, vertical tab, form feed, carriage return and NEL are control characters
    // rather than Z-category separators, so they are matched by value before the general-category
    // test.
    if ((scalar >= 0x09 && scalar <= 0x0D) || scalar == 0x85)
        return true;
    auto type = u_charType(static_cast<UChar32>(scalar));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isAlphanumeric(char32_t scalar)
{
    auto mask = U_GET_GC_MASK(static_cast<UChar32>(scalar));
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isUppercaseLetter(char32_t scalar)
{
    auto type = u_charType(static_cast<UChar32>(scalar));
    // Titlecase letters such as the digraph U+01C5 count as upper-case too.
    return type == U_UPPERCASE_LETTER || type == U_TITLECASE_LETTER;
}

std::string trimmingWhitespacesAndNewlines(std::string_view text)
{
    auto length = static_cast<std::int32_t>(text.size());
    auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 scalar;
        U8_NEXT(bytes, next, length, scalar);
        // Stops at the first non-blank scalar or at an ill-formed sequence (scalar < 0), so
        // invalid bytes at the front are kept rather than trimmed.
        if (scalar < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(scalar)))
            break;
        start = next;
    }
    std::int32_t end = length;
    // The backward scan is bounded by `start`, so all-blank text ends with end == start and yields
    // an empty string.
    while (end > start) {
        std::int32_t previous = end;
        UChar32 scalar;
        U8_PREV(bytes, start, previous, scalar);
        if (scalar < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(scalar)))
            break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

bool isValidUTF8(std::string_view text)
{
    // Counted in size_t: text of 2 GiB or more is read whole, like any other.
    const std::size_t length = text.size();
    auto bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t index = 0; index < length;) {
        UChar32 scalar;
        U8_NEXT(bytes, index, length, scalar);
        if (scalar < 0)
            return false;
    }
    return true;
}

bool isValidUTF8(std::span<const std::uint8_t> bytes)
{
    // The same bytes viewed as chars, so both overloads share one check.
    return isValidUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

    bool isContinuationByte(char byte)
    {
        return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    }

} // namespace

// By the bytes' bits rather than ICU's U8_SET_CP_START and U8_FWD_1, which take a stray continuation
// byte for a character of its own: the editors' deletions and the cuts of logged and shown text step
// over every continuation byte, in ill-formed text too.
std::size_t characterStartAtOrBefore(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    // Example: for "aé" (bytes 'a', 0xC3, 0xA9), at = 2 steps back to 1, and
    // characterEndAfter(text, 1) gives 3.
    while (at > 0 && isContinuationByte(text[at]))
        --at;
    return at;
}

std::size_t characterEndAfter(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    ++at;
    while (at < text.size() && isContinuationByte(text[at]))
        ++at;
    return at;
}

std::optional<double> parseDouble(std::string_view text)
{
    if (!startsAcceptably(text))
        return std::nullopt;
    // strtod needs a NUL-terminated string, hence the copy. Text with an embedded NUL byte fails
    // the end check below, because parsing stops at that NUL.
    std::string copy(text);
    char* end = nullptr;
    double value = strtod_l(copy.c_str(), &end, cLocale());
    // Any unread trailing character rejects the whole text; "1.5x" gives nothing. errno is not
    // read, so out-of-range input comes back as strtod reports it.
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

std::optional<float> parseFloat(std::string_view text)
{
    if (!startsAcceptably(text))
        return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    float value = strtof_l(copy.c_str(), &end, cLocale());
    if (end != copy.c_str() + copy.size())
        return std::nullopt;
    return value;
}

std::string canonicallyComposed(std::string_view text)
{
    // UnicodeString::fromUTF8 would turn bad bytes into U+FFFD, so ill-formed text is returned as
    // given instead of being altered.
    if (!isValidUTF8(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString composed = nfc->normalize(unicode(text), status);
    if (U_FAILURE(status))
        return std::string(text);
    return utf8(composed);
}

bool canonicallyEquivalent(std::string_view a, std::string_view b)
{
    // Equal bytes skip normalization. Otherwise, precomposed "é" (U+00E9) and "e" followed by
    // U+0301 both compose to U+00E9 and compare equal.
    return a == b || canonicallyComposed(a) == canonicallyComposed(b);
}

} // namespace platform
