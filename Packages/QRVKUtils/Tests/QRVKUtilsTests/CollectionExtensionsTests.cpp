/*
 * Checks the collection helpers: boolean text, emptiness and plural suffixes, element counting,
 * and zero-filled containers. It also covers moving an element to an index, joining with a
 * delimiter, case-insensitive lookup, and the compact maps that parse strings and keep only those
 * that parse as a whole.
 */
#include "QRVKUtils/Extensions/Foundation/CollectionExtensions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <set>

using namespace QRVKUtils;

TEST(CollectionExtensions, FlagsCountsAndPlurals)
{
    EXPECT_EQ(QRVKUtils::string(true), "true");
    EXPECT_EQ(QRVKUtils::string(false), "false");
    EXPECT_FALSE(isNotEmpty(std::vector<int> {}));
    EXPECT_TRUE(isNotEmpty(std::set<int> { 1 }));
    // Zero elements take the plural suffix as well; only exactly one element takes none.
    EXPECT_EQ(pluralString(std::vector<int> {}), "s");
    EXPECT_EQ(pluralString(std::vector<int> { 1 }), "");
    EXPECT_EQ(pluralString(std::vector<int> { 1, 2 }), "s");

    // Each distinct element maps to how often it occurs: { 3, 1, 3 } gives 3 → 2 and 1 → 1.
    auto counts = elementQuantity(std::vector<int> { 3, 1, 3 });
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[3], 2);
    EXPECT_EQ(counts[1], 1);
    EXPECT_TRUE(elementQuantity(std::vector<std::string> {}).empty());

    EXPECT_EQ(zeros<std::vector<int>>(4), (std::vector<int> { 0, 0, 0, 0 }));
    EXPECT_TRUE(zeros<std::vector<double>>(0).empty());
    // A negative count yields an empty container rather than an error.
    EXPECT_TRUE(zeros<std::list<int>>(-3).empty());
}

TEST(CollectionExtensions, MoveBringToFrontAndSendToBack)
{
    using Array = std::vector<std::string>;
    struct Case {
        Array array;
        std::string element;
        std::ptrdiff_t to;
        Array expected;
    };
    // move takes the first match out and inserts it at to in the shortened array. For { a, b, a, c
    // } with a to 3, dropping the first a gives { b, a, c }, and inserting at index 3 gives { b,
    // a, c, a }. A missing element, or a target that is negative or not below the size, changes
    // nothing.
    const Case cases[] = {
        { { "a", "b", "c", "d" }, "a", 2, { "b", "c", "a", "d" } },
        { { "a", "b", "c", "d" }, "d", 0, { "d", "a", "b", "c" } },
        { { "a", "b", "c", "d" }, "b", 1, { "a", "b", "c", "d" } },
        { { "a", "b", "c", "d" }, "x", 0, { "a", "b", "c", "d" } },
        { { "a", "b", "a", "c" }, "a", 3, { "b", "a", "c", "a" } },
        // Targets outside the array change nothing.
        { { "a", "b", "c" }, "a", 3, { "a", "b", "c" } },
        { { "a", "b", "c" }, "c", -1, { "a", "b", "c" } },
        { { "a", "b", "c" }, "b", 1000, { "a", "b", "c" } },
    };
    // Each case is copied, so the const table stays untouched while move edits the array.
    for (auto test : cases) {
        QRVKUtils::move(test.array, test.element, test.to);
        EXPECT_EQ(test.array, test.expected) << test.element << " to " << test.to;
    }
    Array letters { "a", "b", "c" };
    bringToFront(letters, std::string("c"));
    EXPECT_EQ(letters, (Array { "c", "a", "b" }));
    letters = { "a", "b", "c" };
    sendToBack(letters, std::string("a"));
    EXPECT_EQ(letters, (Array { "b", "c", "a" }));
    Array empty;
    sendToBack(empty, std::string("a"));
    EXPECT_TRUE(empty.empty());
}

TEST(CollectionExtensions, DelimitedStrings)
{
    EXPECT_EQ(delimitedString(std::vector<int> { 1, -2, 3 }, ", "), "1, -2, 3");
    // std::uint8_t values print as numbers, not characters. Doubles keep one decimal place for
    // whole values and print 0.1 in its shortest form, and a float does the same.
    EXPECT_EQ(delimitedString(std::vector<std::uint8_t> { 7, 200 }, "|"), "7|200");
    EXPECT_EQ(delimitedString(std::vector<std::string> { "a", "b" }, ""), "ab");
    EXPECT_EQ(delimitedString(std::vector<double> { 1.0, 2.5, 0.1 }, ","), "1.0,2.5,0.1");
    EXPECT_EQ(delimitedString(std::vector<float> { 0.1f }, ","), "0.1");
    EXPECT_EQ(delimitedString(std::vector<std::string> {}, ","), "");
    EXPECT_EQ(delimitedString(std::vector<int> { 5 }, ","), "5");
}

TEST(CollectionExtensions, CaseInsensitiveContains)
{
    std::vector<std::string> types { "wav", "aif" };
    EXPECT_TRUE(containsCaseInsensitive(types, "WAV"));
    EXPECT_FALSE(containsCaseInsensitive(types, "mp3"));
    EXPECT_FALSE(containsCaseInsensitive(std::vector<std::string> {}, ""));
}

TEST(CollectionExtensions, CompactMapsKeepWhatParses)
{
    // Only whole-string integers survive. Surrounding blanks are trimmed and a leading plus is
    // accepted. A fraction, a lone sign, an inner blank, a non-ASCII character and a value past
    // the 64-bit range are dropped, while the 64-bit minimum itself is kept.
    std::vector<std::string> integers { " 12 ", "", "x", "-7", "+3", "3.5", "99999999999999999999", "+", "1 2",
        "\u0663", "-9223372036854775808" };
    EXPECT_EQ(compactMapInt(integers), (std::vector<std::int64_t> { 12, -7, 3, INT64_MIN }));

    // "-0" reads as 0, but "-1" and 4294967296 fall outside the unsigned 32-bit range and are
    // dropped.
    std::vector<std::string> unsigned32 { "-1", "-0", "4294967295", "4294967296", "+8" };
    EXPECT_EQ(compactMapUInt32(unsigned32), (std::vector<std::uint32_t> { 0, 4294967295u, 8 }));

    // Surrounding whitespace is allowed, and exponents and hexadecimal are read (0x10 is 16).
    // "-inf" gives negative infinity, and a second decimal point rejects the text.
    std::vector<std::string> doubles { " 1.5", "abc", "", "1e3", "0x10", "1.5.5", "\t-inf\n" };
    auto parsed = compactMapDouble(doubles);
    ASSERT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed[0], 1.5);
    EXPECT_EQ(parsed[1], 1000.0);
    EXPECT_EQ(parsed[2], 16.0);
    EXPECT_EQ(parsed[3], -INFINITY);
}
