/*
 * Tests the musical time types. TimeSignature::make checks its numerator and denominator.
 * MusicalMeasure places a time in bars, beats and subdivisions. VisualMusicalMeasure turns a tempo
 * and signature into pixel widths. VisualMusicalTime holds pixels per second, an optional tempo
 * and an optional signature, and derives a visual measure from them. Refusals are platform::Error
 * with code 1 and a message that shows the values.
 */
#include "QRVKTime/MusicalMeasure.hpp"
#include "QRVKTime/TimeSignature.hpp"
#include "QRVKTime/VisualMusicalMeasure.hpp"
#include "QRVKTime/VisualMusicalTime.hpp"

#include "Platform/Foundation/Error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QRVKTime;

namespace {

// Returns nullopt when make accepts the values, and otherwise the error's message, after checking
// that its code is 1.
std::optional<std::string> refusal(std::int64_t numerator, std::int64_t denominator)
{
    try {
        TimeSignature::make(numerator, denominator);
        return std::nullopt;
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.code(), 1);
        return error.localizedDescription();
    }
}

} // namespace

TEST(TimeSignature, AcceptsPowerOfTwoDenominatorsFromTwoAndRefusesTheRestWithTheirValues)
{
    struct Case {
        std::int64_t numerator;
        std::int64_t denominator;
        const char* refusal; // nullptr: accepted
    };
    // Accepted signatures have a positive numerator and a power-of-two denominator of at least 2.
    // The int64 minimum is refused and printed in full.
    const Case cases[] = {
        { 4, 4, nullptr },
        { 3, 4, nullptr },
        { 7, 8, nullptr },
        { 5, 16, nullptr },
        { 1, 2, nullptr },
        { 4, 3, "invalid arguments: 4/3" },
        { 3, 5, "invalid arguments: 3/5" },
        { 4, 1, "invalid arguments: 4/1" },
        { 4, 0, "invalid arguments: 4/0" },
        { 0, 4, "invalid arguments: 0/4" },
        { 4, -4, "invalid arguments: 4/-4" },
        { 4, std::numeric_limits<std::int64_t>::min(), "invalid arguments: 4/-9223372036854775808" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
        auto text = refusal(c.numerator, c.denominator);
        if (c.refusal)
            EXPECT_EQ(text, c.refusal);
        else
            EXPECT_EQ(text, std::nullopt);
    }
    // Making 3/4 gives a signature equal to the named constant.
    EXPECT_EQ(TimeSignature::make(3, 4), TimeSignature::_3_4());
}

TEST(MusicalMeasure, PositionOfATimeInBarsBeatsAndSubdivisions)
{
    // At the default half bar per second, 2.75 s is 1.375 bars, which is bar 2 counted from one.
    // The 0.375 of a bar is 1.5 beats of four, so beat 2, and the expected subdivision is 3.
    MusicalMeasure measure(2.75);
    EXPECT_DOUBLE_EQ(measure.fractionalBar(), 1.375);
    EXPECT_EQ(measure.bar(), 2);
    EXPECT_DOUBLE_EQ(measure.fractionalBeat(), 1.5);
    EXPECT_EQ(measure.beat(), 2);
    EXPECT_EQ(measure.subdivision(), 3);
    EXPECT_EQ(measure.stringValue(), "2 2 3");
    EXPECT_EQ(MusicalMeasure(0).stringValue(), "1 1 1");
    // A time of zero gives "1 1 1", while a negative time gives zeros.
    EXPECT_EQ(MusicalMeasure(-1).stringValue(), "0 0 0");
}

TEST(MusicalMeasure, TimesWithoutAFinitePositionDoNotEndTheProcess)
{
    // NaN and infinite times give "0 0 0" instead of failing.
    const double times[] = { std::nan(""), INFINITY, -INFINITY };
    for (double time : times) {
        MusicalMeasure measure(time);
        EXPECT_EQ(measure.stringValue(), "0 0 0") << time;
    }
    // Far beyond the bars a 64-bit count can hold: the count stops at the largest.
    MusicalMeasure far(1e300);
    EXPECT_EQ(far.bar(), std::numeric_limits<std::int64_t>::max());
    // Tempo 0 times an infinite time has no finite position, so the result is zeros.
    MusicalMeasure zeroTempo(1);
    zeroTempo.setTempo(0);
    zeroTempo.updateFrom(INFINITY); // 0 × ∞
    EXPECT_EQ(zeroTempo.stringValue(), "0 0 0");
}

TEST(MusicalMeasure, BarsPerSecondFollowsTheTempoWriteOnly)
{
    MusicalMeasure measure(0);
    measure.setTimeSignature(TimeSignature::_3_4());
    // The test expects 0.5 bars per second here and after each change below. Neither setting the
    // tempo nor setting the signature changes this value.
    EXPECT_EQ(measure.barsPerSecond(), 0.5);
    measure.setTempo(90);
    EXPECT_EQ(measure.barsPerSecond(), 0.5);
    measure.setTimeSignature(TimeSignature::_4_4());
    EXPECT_EQ(measure.barsPerSecond(), 0.5);
    // Beats in a second follow the tempo: 90 / 60 = 1.5.
    EXPECT_EQ(measure.beatsInSecond(), 1.5);
}

TEST(VisualMusicalMeasure, WidthsDivideTheBeatByTheNumerator)
{
    // At 30 px/s and 120 bpm, the bar stays 60 px for both signatures. The beat is the bar divided
    // by the numerator (60 / 4 = 15, 60 / 3 = 20), and the subdivision is a quarter of the beat
    // (3.75, 5).
    auto common = VisualMusicalMeasure::make(30, 120, TimeSignature::_4_4());
    EXPECT_EQ(common.pixelsPerSubdivision(), 3.75);
    EXPECT_EQ(common.pixelsPerBeat(), 15);
    EXPECT_EQ(common.pixelsPerBar(), 60);
    auto waltz = VisualMusicalMeasure::make(30, 120, TimeSignature::_3_4());
    EXPECT_EQ(waltz.pixelsPerSubdivision(), 5);
    EXPECT_EQ(waltz.pixelsPerBeat(), 20);
    EXPECT_EQ(waltz.pixelsPerBar(), 60);

    // A tempo of zero, a negative tempo or NaN is refused with the same message.
    for (double tempo : { 0.0, -1.0, std::nan("") }) {
        try {
            VisualMusicalMeasure::make(30, tempo, TimeSignature::_4_4());
            ADD_FAILURE() << tempo;
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.localizedDescription(), "tempo must be greater than zero");
            EXPECT_EQ(error.code(), 1);
        }
    }
}

TEST(VisualMusicalTime, ClampsPixelsPerSecondAndTempo)
{
    // A pixels-per-second value that is not positive or not finite falls back to 30.
    for (double pixels : { 0.0, -5.0, double(INFINITY), std::nan("") })
        EXPECT_EQ(VisualMusicalTime(pixels).pixelsPerSecond(), 30) << pixels;
    // The tempo is clamped to the range 1 to 1024, and NaN becomes 1.
    EXPECT_EQ(VisualMusicalTime(30, 2000).tempo(), 1024);
    EXPECT_EQ(VisualMusicalTime(30, 0.5).tempo(), 1);
    EXPECT_EQ(VisualMusicalTime(30, std::nan("")).tempo(), 1);
    EXPECT_EQ(VisualMusicalTime(30, 90).tempo(), 90);

    VisualMusicalTime time(30, 120, TimeSignature::_4_4());
    // The setter applies the same fallback, so the derived bar stays at 60 px. A valid 60 px/s
    // then doubles the bar to 120.
    for (double pixels : { 0.0, double(INFINITY), -1.0, std::nan("") }) {
        time.setPixelsPerSecond(pixels);
        EXPECT_EQ(time.pixelsPerSecond(), 30);
        EXPECT_EQ(time.visualMeasure()->pixelsPerBar(), 60);
    }
    time.setPixelsPerSecond(60);
    EXPECT_EQ(time.visualMeasure()->pixelsPerBar(), 120);
    time.setTempo(5000);
    EXPECT_EQ(time.tempo(), 1024);
}

TEST(VisualMusicalTime, MeasureExistsOnlyWithTempoAndSignature)
{
    VisualMusicalTime time(30, 120);
    // No visual measure exists without a signature, and clearing the tempo removes it again.
    EXPECT_FALSE(time.visualMeasure());
    time.setTimeSignature(TimeSignature::_3_4());
    ASSERT_TRUE(time.visualMeasure());
    EXPECT_EQ(time.visualMeasure(), VisualMusicalMeasure::make(30, 120, TimeSignature::_3_4()));
    time.setTempo(std::nullopt);
    EXPECT_FALSE(time.visualMeasure());
}

TEST(VisualMusicalTime, EqualityIgnoresTheDerivedMeasure)
{
    VisualMusicalTime fresh(30, 120, TimeSignature::_4_4());
    // The stored function lets a measure that disagrees with the other fields be kept.
    auto stale = VisualMusicalTime::stored(
        30, 120, TimeSignature::_4_4(), VisualMusicalMeasure::make(10, 60, TimeSignature::_2_4()));
    // Equality compares pixels, tempo and signature only, so the stale measure does not matter.
    EXPECT_EQ(fresh, stale);
    EXPECT_NE(fresh, VisualMusicalTime(30, 120));
    EXPECT_NE(fresh, VisualMusicalTime(30, std::nullopt, TimeSignature::_4_4()));
    EXPECT_NE(fresh, VisualMusicalTime(31, 120, TimeSignature::_4_4()));
}
