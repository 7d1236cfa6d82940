/*
 * Checks that domains and display formats convert to and from their texts, matching case and
 * spacing exactly, and that a format is stored as its bare raw string. Decoding fails with a kind
 * that tells a wrong string apart from a wrong type.
 */
#include "QRVKTime/TimeDisplayFormat.hpp"
#include "QRVKTime/TimeDomain.hpp"

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <gtest/gtest.h>

using namespace QRVKTime;

TEST(TimeDisplayFormat, DomainAndFormatTextsMatchExactly)
{
    EXPECT_EQ(timeDomainFromRawValue("Bars"), TimeDomain::musical);
    EXPECT_EQ(timeDomainFromRawValue("Time"), TimeDomain::realTime);
    EXPECT_EQ(timeDomainFromRawValue("Timecode"), TimeDomain::timecode);
    // Lowercase, a synonym, empty text and a trailing space are all rejected: no trimming or case
    // folding.
    for (const char* miss : { "bars", "Musical", "", "Time " })
        EXPECT_EQ(timeDomainFromRawValue(miss), std::nullopt) << miss;
    for (auto domain : allTimeDomains)
        EXPECT_EQ(timeDomainFromRawValue(rawValue(domain)), domain);
    // The musical domain, raw text "Bars", is the last in allTimeDomains.
    EXPECT_EQ(rawValue(allTimeDomains.back()), "Bars");

    // The title is capitalised and the raw value is lowercase, and each lookup accepts only its
    // own form.
    EXPECT_EQ(timeDisplayFormatFromTitle("Seconds"), TimeDisplayFormat::seconds);
    EXPECT_EQ(timeDisplayFormatFromTitle("seconds"), std::nullopt);
    EXPECT_EQ(timeDisplayFormatFromRawValue("seconds"), TimeDisplayFormat::seconds);
    EXPECT_EQ(timeDisplayFormatFromRawValue("Seconds"), std::nullopt);
    EXPECT_EQ(title(TimeDisplayFormat::timecode), "Timecode");
    EXPECT_EQ(allTimeDisplayFormats.front(), TimeDisplayFormat::timecode);
}

// Every format encodes to a plain string equal to its raw value, and decodes back to itself.
TEST(TimeDisplayFormat, StoredAsTheBareRawValue)
{
    for (auto format : allTimeDisplayFormats) {
        auto stored = platform::Encoder::encodeToValue(format);
        ASSERT_TRUE(stored.isString());
        EXPECT_EQ(*stored.stringValue(), rawValue(format));
        EXPECT_EQ(decodeTimeDisplayFormat(platform::Decoder(stored)), format);
    }
    auto expectFailure = [](const platform::Value& stored, platform::DecodingError::Kind kind) {
        try {
            decodeTimeDisplayFormat(platform::Decoder(stored));
            // Reached only when decoding did not throw.
            ADD_FAILURE() << "decoded";
        } catch (const platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), kind);
        }
    };
    // A title-cased string is the right type with an unknown value (dataCorrupted); a number is
    // the wrong type (typeMismatch).
    expectFailure(platform::Value("Seconds"), platform::DecodingError::Kind::dataCorrupted);
    expectFailure(platform::Value(1), platform::DecodingError::Kind::typeMismatch);
}
