/*
 * Checks the audio numeric helpers: decibel and linear gain conversion, decibel text with its
 * floor, taper mapping between a range and 0…1, and four-character codes as text and back.
 */
#include "QRVKUtils/Extensions/Foundation/AudioNumericExtensions.hpp"

#include "Platform/Foundation/Error.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace QRVKUtils;

TEST(AudioNumeric, DecibelsAndLinearGain)
{
    // dBValue is 20·log10 of the gain: 0.5 gives about -6.02, zero gives minus infinity and a
    // negative gain gives NaN. linearValue inverts it.
    EXPECT_EQ(dBValue(1.0f), 0.0f);
    EXPECT_NEAR(dBValue(0.5f), -6.0206f, 1e-4);
    EXPECT_EQ(dBValue(0.0f), -INFINITY);
    EXPECT_TRUE(std::isnan(dBValue(-1.0f)));
    EXPECT_EQ(linearValue(0.0f), 1.0f);
    EXPECT_NEAR(linearValue(-6.0206f), 0.5f, 1e-5);
}

TEST(AudioNumeric, DecibelTexts)
{
    struct Case {
        float level;
        float dBMin;
        const char* expected;
    };
    // Texts round to one decimal whatever the places argument. A level that rounds to ±0.0 prints
    // as plain "0 dB", positive values get "+", and a level at or below dBMin prints the infinity
    // sign. -59.96 lies above the floor of -60, so it prints its rounded value.
    const Case cases[] = {
        { -6.02f, -96, "-6.0 dB" },
        { 3, -96, "+3.0 dB" },
        { 10, -96, "+10.0 dB" },
        { 12.34f, -96, "+12.3 dB" },
        { 0.04f, -96, "0 dB" },
        { -0.04f, -96, "0 dB" },
        { -0.05f, -96, "-0.1 dB" },
        { 0.05f, -96, "+0.1 dB" },
        { -60, -60, "\u221E" },
        { -61, -60, "\u221E" },
        { -59.96f, -60, "-60.0 dB" },
        { -INFINITY, -60, "\u221E" },
    };
    for (const auto& test : cases) {
        EXPECT_EQ(dBString(test.level, 1, test.dBMin), test.expected) << test.level;
        EXPECT_EQ(dBString(test.level, 3, test.dBMin), test.expected) << "decimal places change nothing";
    }
}

TEST(AudioNumeric, TaperMappingInvertsAndDoesNotClamp)
{
    // With taper 2 the ratio is raised to 1/2, so 5 in 0…10 gives √0.5, and denormalizing 0.5
    // squares it back to 2.5. Out-of-range values are not clamped: a negative ratio under a
    // fractional power is NaN, while taper 1 gives -0.5.
    EXPECT_DOUBLE_EQ(normalized(5.0, { 0, 10 }, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(normalized(5.0, { 0, 10 }, 2.0), std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(denormalized(0.5, { 0, 10 }, 2.0), 2.5);
    EXPECT_FLOAT_EQ(normalized(5.0f, { 0, 10 }, 2.0f), std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(denormalized(normalized(7.0f, { 2, 12 }, 3.0f), { 2, 12 }, 3.0f), 7.0f);
    EXPECT_TRUE(std::isnan(normalized(-5.0, { 0, 10 }, 2.0)));
    EXPECT_DOUBLE_EQ(normalized(-5.0, { 0, 10 }, 1.0), -0.5);
}

TEST(AudioNumeric, FourCharacterCodes)
{
    struct Case {
        std::uint32_t code;
        std::optional<std::string> text;
    };
    // Bytes are read high byte first as UTF-8 text. A zero byte ends the text, and bytes that are
    // not valid UTF-8 give no text.
    const Case cases[] = {
        { 0x61756678, "aufx" },
        { 0x41420043, "AB" },
        { 0, "" },
        { 0x41000000, "A" },
        { 0x80414243, std::nullopt },
        { 0xC3A90000, "\u00E9" },
    };
    for (const auto& test : cases)
        EXPECT_EQ(fourCharCodeToString(test.code), test.text) << std::hex << test.code;
    // A signed code is read by its bit pattern; -1 sets every byte, which is not UTF-8.
    EXPECT_EQ(fourCharCodeToString(std::int32_t(-1)), std::nullopt);
    EXPECT_EQ(fourCharCodeToString(std::int32_t(0x61626364)), "abcd");

    EXPECT_EQ(fourCharCodeFromString("abcd"), 0x61626364u);
    // Length is counted in bytes, not characters. Any other length throws with code 1 and a
    // message that quotes the input.
    EXPECT_EQ(fourCharCodeFromString("ab\u00E9"), 0x6162C3A9u) << "four bytes, three characters";
    for (const char* bad : { "abc", "abcde", "" }) {
        try {
            fourCharCodeFromString(bad);
            ADD_FAILURE() << bad;
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.localizedDescription(), std::string(bad) + " must be a 4 character string");
            EXPECT_EQ(error.code(), 1);
        }
    }

    // A six-character quoted form loses its quotes; shorter results, such as the zero code's two
    // quotes, keep them.
    EXPECT_EQ(fromHFSTypeCode(0x54455854), "TEXT");
    EXPECT_EQ(fromHFSTypeCode(0), "''");
    EXPECT_EQ(fromHFSTypeCode(0x41420000), "'AB'") << "not six characters: the quoted text stays";
}
