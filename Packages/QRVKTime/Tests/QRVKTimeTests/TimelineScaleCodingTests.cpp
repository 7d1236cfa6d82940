/*
 * Checks how VisualMusicalTime is encoded and decoded through the platform coders. A value made
 * from one number writes only that field, a full value survives a round trip through both the
 * property-list and JSON back ends with its derived measure intact, and decoding keeps whatever
 * numbers it finds. Decoding fails only when a required key is missing or has the wrong type.
 */
#include "QRVKTime/VisualMusicalTime.hpp"

#include "Platform/Foundation/JSONCoder.hpp"
#include "Platform/Foundation/PropertyListCoder.hpp"

#include <gtest/gtest.h>

using namespace QRVKTime;

TEST(TimelineScaleCoding, OnlyPixelsPerSecondIsWrittenWhenTheRestIsAbsent)
{
    // The integer 30 must come back as the double 30.0 under "_pixelsPerSecond" alone. Tempo,
    // signature and measure leave no keys at all, not even null ones.
    auto tree = platform::Encoder::encodeToValue(VisualMusicalTime(30));
    ASSERT_TRUE(tree.isDictionary());
    EXPECT_EQ(tree, platform::Value(platform::ValueDictionary { { "_pixelsPerSecond", platform::Value(30.0) } }));
}

TEST(TimelineScaleCoding, RoundTripsThroughBothBackEnds)
{
    VisualMusicalTime scale(48, 96, TimeSignature::_3_4());
    // Giving all three arguments derives a visual measure; it must exist here so the round trip
    // below compares a present measure, not two empty ones.
    ASSERT_TRUE(scale.visualMeasure());
    auto tree = platform::Encoder::encodeToValue(scale);
    // The signature is written twice: as a nested dictionary inside the measure and at the top
    // level with its numerator stored as an integer.
    EXPECT_TRUE(tree.find("visualMeasure")->find("timeSignature")->isDictionary());
    EXPECT_EQ(*tree.find("timeSignature")->find("numerator"), platform::Value(3));

    auto fromPlist
        = platform::PropertyListDecoder().decode<VisualMusicalTime>(platform::PropertyListEncoder().encode(scale));
    auto fromJSON = platform::JSONDecoder().decode<VisualMusicalTime>(platform::JSONEncoder().encode(scale));
    // Both back ends must rebuild an equal value, and the measure must come back from the stored
    // tree rather than be left out.
    for (auto& decoded : { fromPlist, fromJSON }) {
        EXPECT_EQ(decoded, scale);
        ASSERT_TRUE(decoded.visualMeasure());
        EXPECT_EQ(*decoded.visualMeasure(), *scale.visualMeasure());
    }
}

TEST(TimelineScaleCoding, DecodingTakesStoredValuesUncheckedAndFailsOnlyOnMissingOrMistypedKeys)
{
    // An invalid signature and an out-of-range tempo, as an older build may have stored them.
    auto stored = platform::JSONDecoder().decode<VisualMusicalTime>(
        R"({"_pixelsPerSecond": -5, "_tempo": 5000, "timeSignature": {"numerator": 3, "denominator": 5}})");
    // A negative pixel rate, a tempo of 5000 and a denominator of 5 are all kept as stored, with
    // no range check on the way in.
    EXPECT_EQ(stored.pixelsPerSecond(), -5);
    EXPECT_EQ(stored.tempo(), 5000);
    EXPECT_EQ(stored.timeSignature()->denominator(), 5);
    EXPECT_FALSE(stored.visualMeasure()) << "the measure is not derived again";

    // Without "_pixelsPerSecond" decoding throws even though the other keys are valid; a string
    // where that number belongs throws too.
    EXPECT_THROW(platform::JSONDecoder().decode<VisualMusicalTime>(R"({"_tempo": 120})"), platform::DecodingError);
    EXPECT_THROW(
        platform::JSONDecoder().decode<VisualMusicalTime>(R"({"_pixelsPerSecond": "wide"})"), platform::DecodingError);
}
