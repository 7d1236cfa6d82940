/*
 * Tests the UTF-8 validity check and the character boundary helpers. A table of valid edge
 * sequences and invalid forms is run through both the string_view and the byte-buffer overloads. A
 * mapping past 4 GiB shows that lengths are not cut to 32 bits. Start and end lookups are checked
 * on text mixing one- to four-byte characters and malformed runs.
 */
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Testing/Bytes.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

using platform::isValidUTF8;
using platform::test::bytes;

// Every reader of outside text (the link, the pasteboard, the modules) asks this one check.
TEST(TextOperations, ValidUTF8RefusesOverlongFormsSurrogatesAndWhatLiesPastTheBounds)
{
    struct Case {
        const char* name;
        std::string_view text;
        bool valid;
    };
    using namespace std::string_view_literals;
    // The valid cases sit at the first and last code point of each encoded width and around the
    // surrogate range. The invalid ones cover overlong forms, surrogates, values past U+10FFFF,
    // impossible lead bytes and sequences cut short.
    const Case cases[] = {
        { "empty", ""sv, true },
        { "ASCII with a zero byte", "a\0b"sv, true },
        { "U+0080, the first of two bytes", "\xC2\x80"sv, true },
        { "U+07FF, the last of two bytes", "\xDF\xBF"sv, true },
        { "U+0800, the first of three bytes", "\xE0\xA0\x80"sv, true },
        { "U+D7FF, just below the surrogates", "\xED\x9F\xBF"sv, true },
        { "U+E000, just above them", "\xEE\x80\x80"sv, true },
        { "U+FFFF", "\xEF\xBF\xBF"sv, true },
        { "U+10000, the first of four bytes", "\xF0\x90\x80\x80"sv, true },
        { "U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF"sv, true },

        { "overlong '/' in two bytes", "\xC0\xAF"sv, false },
        { "overlong U+007F in two bytes", "\xC1\xBF"sv, false },
        { "overlong '/' in three bytes", "\xE0\x80\xAF"sv, false },
        { "overlong U+07FF in three bytes", "\xE0\x9F\xBF"sv, false },
        { "overlong '/' in four bytes", "\xF0\x80\x80\xAF"sv, false },
        { "overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF"sv, false },
        { "surrogate U+D800", "\xED\xA0\x80"sv, false },
        { "surrogate U+DFFF", "\xED\xBF\xBF"sv, false },
        { "a surrogate pair written as two (CESU-8)", "\xED\xA0\xBD\xED\xB2\xA9"sv, false },
        { "U+110000, past the last code point", "\xF4\x90\x80\x80"sv, false },
        { "a lead byte past F4", "\xF5\x80\x80\x80"sv, false },
        { "FE", "\xFE"sv, false },
        { "FF", "\xFF"sv, false },
        { "a continuation byte alone",
            "a\x80"
            "b"sv,
            false },
        { "two bytes cut short at the end", "a\xC3"sv, false },
        { "three bytes cut short at the end", "\xE2\x82"sv, false },
        { "four bytes cut short at the end", "\xF0\x90\x80"sv, false },
        { "a lead byte followed by ASCII",
            "\xC3"
            "a"sv,
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidUTF8(c.text), c.valid);
        // bytes() copies the text into a byte container, so both overloads must give the same
        // answer.
        EXPECT_EQ(isValidUTF8(bytes(c.text)), c.valid);
    }
}

// Text of 2 GiB or more is read to its fault like any other, its length never cut to 32 bits. The
// pages are mapped, not filled: only the first is touched.
TEST(TextOperations, ValidUTF8ReadsTextOver2GiBToItsFault)
{
    // Four GiB plus one page, enough for the longer of the two lengths below.
    const std::size_t mapped = (std::size_t { 1 } << 32) + 4096;
    // Anonymous pages read as zeros, which are valid ASCII, so the single byte written below is
    // what makes the text invalid.
    void* pages = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    auto* text = static_cast<char*>(pages);
    text[20] = '\xFF';
    // 2^31 overflows a signed 32-bit length. 2^32 + 10 cut to 32 bits would be 10, which stops
    // before byte 20 and would wrongly read as valid.
    for (std::size_t length : { std::size_t { 1 } << 31, (std::size_t { 1 } << 32) + 10 }) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(isValidUTF8(std::string_view(text, length)));
    }
    munmap(pages, mapped);
}

// Text is cut at a character's start, never inside one: "a" "é" (2 bytes) "€" (3) "😀" (4) "b".
TEST(TextOperations, CharacterBoundariesStepOverContinuationBytes)
{
    struct Case {
        const char* name;
        std::string_view text;
        std::size_t at;
        std::size_t startAtOrBefore;
        std::size_t endAfter;
    };
    using namespace std::string_view_literals;
    constexpr auto text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                          "b"sv;
    // Inside a character, the start steps back to its lead byte and the end steps past its last
    // byte; positions past the end clamp to the size, 11. With malformed bytes, the start walks
    // back over continuation bytes to the first byte that is not one, or to 0. The end stops at
    // the next byte that is not a continuation, so a lone E2 before 'a' ends at 1, not at its
    // declared width of 3.
    const Case cases[] = {
        { "the first byte", text, 0, 0, 1 },
        { "a two-byte character's start", text, 1, 1, 3 },
        { "inside a two-byte character", text, 2, 1, 3 },
        { "a three-byte character's start", text, 3, 3, 6 },
        { "its second byte", text, 4, 3, 6 },
        { "its last byte", text, 5, 3, 6 },
        { "a four-byte character's start", text, 6, 6, 10 },
        { "its last byte", text, 9, 6, 10 },
        { "the last character", text, 10, 10, 11 },
        { "the end", text, 11, 11, 11 },
        { "past the end", text, 40, 11, 11 },
        { "empty", ""sv, 0, 0, 0 },
        { "a character cut short at the end", "a\xE2\x82"sv, 2, 1, 3 },
        { "continuation bytes only", "\x80\x80\x80"sv, 2, 0, 3 },
        { "stray continuation bytes after a letter", "a\x80\x80\x80\x80"sv, 4, 0, 5 },
        { "a lead byte alone before a letter",
            "\xE2"
            "a"sv,
            0, 0, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::characterStartAtOrBefore(c.text, c.at), c.startAtOrBefore);
        EXPECT_EQ(platform::characterEndAfter(c.text, c.at), c.endAfter);
    }
}
