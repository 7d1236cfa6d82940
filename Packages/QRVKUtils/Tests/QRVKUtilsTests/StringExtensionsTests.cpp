/*
 * Tests free string helpers. They turn C character arrays into text, parse flags, compare without
 * case, filter characters and normalize whitespace. Others abbreviate, title-case and split
 * delimited text, parse numbers and four-character codes, order names and percent-encode. Inputs
 * are fixed, mostly in tables of cases, and outputs are compared exactly, including results for
 * empty, malformed or non-UTF-8 text.
 */
#include "QRVKUtils/Extensions/Foundation/StringExtensions.hpp"

#include <gtest/gtest.h>

using namespace QRVKUtils;

TEST(StringExtensions, CCharacterArrays)
{
    const char ab[] = { 'A', 'B', '\0', 'C' };
    const char zeroFirst[] = { '\0', 'A' };
    const char notUTF8[] = { '\xff', 'A' };
    // Text stops at the first NUL. An array that starts with NUL, or is not valid UTF-8, comes
    // back as the hex of all its bytes, and an empty span gives nothing.
    EXPECT_EQ(stringMirroringCChar(ab), "AB");
    EXPECT_EQ(stringMirroringCChar(zeroFirst), "0041");
    EXPECT_EQ(stringMirroringCChar(notUTF8), "ff41");
    EXPECT_EQ(stringMirroringCChar(std::span<const char>()), std::nullopt);
}

TEST(StringExtensions, FlagsAndCaseInsensitiveEquality)
{
    struct Case {
        const char* text;
        bool expected;
    };
    // Only "true" in any case and "1" count as true. Padding, "yes" and "11" do not.
    for (auto test : { Case { "TRUE", true }, Case { "True", true }, Case { "1", true }, Case { "0", false },
             Case { "yes", false }, Case { " true", false }, Case { "", false }, Case { "11", false } })
        EXPECT_EQ(boolValue(test.text), test.expected) << test.text;
    // Case folding is full Unicode, so ß matches SS and accented capitals match their lowercase.
    EXPECT_TRUE(equalsIgnoringCase("Straße", "STRASSE"));
    EXPECT_TRUE(equalsIgnoringCase("ÉTÉ", "été"));
    EXPECT_FALSE(equalsIgnoringCase("a", "b"));
}

TEST(StringExtensions, FilteringAndAbbreviation)
{
    // Non-ASCII letters and dots are removed, while spaces and plus signs survive.
    EXPECT_EQ(onlyASCIIAlphanumericsPlusMinusUnderscore("a b-é_c.d+"), "a b-_cd+");
    EXPECT_EQ(normalizedWhitespaces("a\u00A0b c\u00A0\u00A0"), "ab c");
    struct Case {
        const char* text;
        const char* expected;
    };
    // Abbreviation takes capitals or word initials, at most four: ABCDEFG gives ABCD. A single
    // word gives its first two letters in capitals, a single letter gives nothing, and non-ASCII
    // letters are left out, so Éclair gives CL.
    const Case cases[] = {
        { "DigitalLeveller", "DL" },
        { "ABCDEFG", "ABCD" },
        { "The Quick Brown Fox Jumps", "TQBF" },
        { "one two three", "OTT" },
        { "word", "WO" },
        { "w", "" },
        { "", "" },
        { "a  b", "AB" },
        { "Éclair", "CL" },
        { "Big é", "B" },
    };
    for (const auto& test : cases)
        EXPECT_EQ(abbreviated(test.text), test.expected) << test.text;
}

TEST(StringExtensions, TitleCaseSplitAndNumbers)
{
    struct TitleCase {
        const char* text;
        const char* expected;
    };
    // A space goes before each capital, so URL becomes U R L and the space before WORLD doubles.
    // Outer spaces are trimmed.
    for (auto test : { TitleCase { "fooBar", "Foo Bar" }, TitleCase { "URL", "U R L" },
             TitleCase { "  hello WORLD ", "Hello  W O R L D" }, TitleCase { "élan vital", "Élan Vital" } })
        EXPECT_EQ(titleCased(test.text), test.expected) << test.text;

    struct Split {
        const char* text;
        const char* delimiter;
        bool duplicates;
        bool empty;
        std::vector<std::string> expected;
    };
    // Pieces are trimmed of whitespace. The flags keep duplicates and empty pieces. Duplicates are
    // matched case-sensitively, so A and a both stay, and first appearances keep their order.
    const Split splits[] = {
        { "a, b,, a", ",", false, false, { "a", "b" } },
        { "a, b,, a", ",", false, true, { "a", "b", "" } },
        { "a, b,, a", ",", true, true, { "a", "b", "", "a" } },
        { " x::y\n", "::", false, false, { "x", "y" } },
        { "A,a", ",", false, false, { "A", "a" } },
        { "", ",", false, false, {} },
    };
    for (const auto& test : splits)
        EXPECT_EQ(splitDelimited(test.text, test.delimiter, test.duplicates, test.empty), test.expected) << test.text;
    // The view holds an embedded NUL, and the piece containing it is dropped altogether.
    EXPECT_EQ(
        splitDelimited(std::string_view("a,\0b,c", 6), ",", false, false), (std::vector<std::string> { "a", "c" }));

    // The whole text must be a number: a leading space, a trailing character or empty text gives
    // nothing.
    EXPECT_EQ(auValue("1.5"), 1.5f);
    EXPECT_EQ(auValue("-2e1"), -20.0f);
    EXPECT_EQ(auValue("1.5x"), std::nullopt);
    EXPECT_EQ(auValue(" 1"), std::nullopt);
    EXPECT_EQ(auValue(""), std::nullopt);
    // The four ASCII bytes are packed with the first byte highest, 'a' = 0x61 leading. Three
    // characters give nothing.
    EXPECT_EQ(fourCharCode("aufx"), 0x61756678u);
    EXPECT_EQ(fourCharCode("auf"), std::nullopt);
}

TEST(StringExtensions, StandardCompareOrdersLikeAFileBrowser)
{
    // true orders ascending with numbers compared by value, so Take 2 precedes Take 10. false
    // reverses the order, so b precedes a. Equal strings precede each other in neither direction.
    EXPECT_TRUE(standardCompare("Take 2", "Take 10", true));
    EXPECT_FALSE(standardCompare("Take 2", "Take 10", false));
    EXPECT_TRUE(standardCompare("b", "a", false));
    EXPECT_FALSE(standardCompare("same", "same", true));
    EXPECT_FALSE(standardCompare("same", "same", false));
}

TEST(StringExtensions, PercentEncoding)
{
    struct Case {
        std::string text;
        std::optional<std::string> encoded;
        std::optional<std::string> queryEncoded;
    };
    // Both forms keep non-ASCII letters and -._~ and escape / ? % + & =. Only the query form
    // writes a space as +. Input that is not valid UTF-8 fails both.
    const Case cases[] = {
        { "a b", "a%20b", "a+b" },
        { "Grüße/日本?", "Grüße%2F日本%3F", "Grüße%2F日本%3F" },
        { "-._~", "-._~", "-._~" },
        { "100%", "100%25", "100%25" },
        { "a+b&c=d", "a%2Bb%26c%3Dd", "a%2Bb%26c%3Dd" },
        { "\xff", std::nullopt, std::nullopt },
    };
    for (const auto& test : cases) {
        EXPECT_EQ(urlEncoded(test.text), test.encoded) << test.text;
        EXPECT_EQ(urlQueryEncoded(test.text), test.queryEncoded) << test.text;
    }
    // Non-ASCII letters are allowed in URLs, while the path separator is not.
    EXPECT_TRUE(urlAllowed(U'ß'));
    EXPECT_FALSE(urlAllowed(U'/'));
}
