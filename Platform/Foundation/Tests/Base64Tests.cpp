/*
 * Checks that Base64 encoding round-trips inputs of every length modulo three, and that decoding
 * accepts only the strict padded form in the standard alphabet. Anything else gives an empty
 * result.
 */
#include "Platform/Foundation/Base64.hpp"
#include "Platform/Testing/Bytes.hpp"

#include <gtest/gtest.h>

using platform::Base64;
using platform::Data;
using platform::test::bytes;

TEST(Base64, RoundTripsEveryPaddingLength)
{
    // Lengths zero to six cover each remainder modulo three twice. A remainder of one ends in two
    // padding characters, a remainder of two ends in one ("fo" gives "Zm8="), and a remainder of
    // zero ends in none.
    for (std::string_view text : { "", "f", "fo", "foo", "foob", "fooba", "foobar" }) {
        auto encoded = Base64::encode(bytes(text));
        auto decoded = Base64::decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(*decoded, bytes(text));
    }
    EXPECT_EQ(Base64::encode(bytes("foobar")), "Zm9vYmFy");
    EXPECT_EQ(Base64::encode(bytes("fo")), "Zm8=");
}

TEST(Base64, RefusesTextOutsideTheStrictForm)
{
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        { "Zm8", "missing padding" },
        { "Zm9v\nYmFy", "line break" },
        { "Zm9v YmFy", "blank" },
        { " Zm9vYmFy", "leading blank" },
        { "Zm9vYmFy\n", "trailing line break" },
        { "Zm=v", "padding in the middle" },
        { "Z===", "three padding characters" },
        { "Zm9-", "URL-safe alphabet" },
        { "====", "only padding" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Base64::decode(c.text)) << c.why;
}
