/*
 * Checks the snap type strings and divisions, the loop's derived values and texts, and the
 * identifier format. It also checks how the tempo's rate, visual tempo, equality and coding follow
 * its inputs.
 */
#include "MUVTime/Definitions/SnapTypes.hpp"
#include "MUVTime/Definitions/TimelineLoop.hpp"
#include "MUVTime/Definitions/TimelineObjectFactory.hpp"
#include "MUVTime/Definitions/TimelineTempo.hpp"

#include "Platform/Foundation/CodingError.hpp"
#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"
#include "Platform/Foundation/JSONCoder.hpp"

#include <gtest/gtest.h>

#include <regex>

using namespace MUVTime;

TEST(SnapTypes, RawValuesReadBackExactlyAndRulerTypesKnowTheirDivision)
{
    EXPECT_EQ(rawValue(RegionSnapType::none), "Don't Snap");
    EXPECT_EQ(regionSnapTypeFromRawValue("Snap to sync"), RegionSnapType::sync);
    EXPECT_EQ(rulerSnapTypeFromRawValue("Bar"), RulerSnapType::bar);
    // Lookup is case-sensitive.
    EXPECT_EQ(rulerSnapTypeFromRawValue("bar"), std::nullopt);
    // A typographic apostrophe differs from the stored text, so it is not found.
    EXPECT_EQ(regionSnapTypeFromRawValue("Don’t Snap"), std::nullopt);

    auto measure = QRVKTime::VisualMusicalMeasure::make(60, 120, QRVKTime::TimeSignature::stored(4, 4));
    struct Case {
        RulerSnapType type;
        bool beat;
        bool frame;
        double division;
    };
    // Beat snapping covers bar, beat and subdivision only. Their divisions come from the measure,
    // and every other type divides by 1.
    const Case cases[] = {
        { RulerSnapType::none, false, false, 1 },
        { RulerSnapType::bar, true, false, measure.pixelsPerBar() },
        { RulerSnapType::beat, true, false, measure.pixelsPerBeat() },
        { RulerSnapType::subdivision, true, false, measure.pixelsPerSubdivision() },
        { RulerSnapType::frame, false, true, 1 },
        { RulerSnapType::magnetic, false, false, 1 },
    };
    for (auto& c : cases) {
        // Every ruler type's text reads back as that type.
        EXPECT_EQ(rulerSnapTypeFromRawValue(rawValue(c.type)), c.type);
        EXPECT_EQ(isBeatSnapped(c.type), c.beat) << rawValue(c.type);
        EXPECT_EQ(isFrameSnapped(c.type), c.frame) << rawValue(c.type);
        EXPECT_DOUBLE_EQ(snapDivision(c.type, measure), c.division) << rawValue(c.type);
    }
}

TEST(TimelineLoop, KeepsPrerollStartAndDurationInStep)
{
    // Without preroll, the preroll start is the start and the duration is 6 − 2.
    TimelineLoop loop(2, 6);
    EXPECT_EQ(loop.duration(), 4);
    EXPECT_EQ(loop.prerollStart(), 2);
    loop.setPreroll(1);
    EXPECT_EQ(loop.duration(), 5);
    EXPECT_EQ(loop.prerollStart(), 1);
    // The end is exclusive: a span from 6 misses, while one from 0 to 2 touches the start and
    // counts.
    EXPECT_FALSE(TimelineLoop(2, 6).contains(6, 1));
    EXPECT_TRUE(TimelineLoop(2, 6).contains(0, 2));
    EXPECT_EQ(TimelineLoop(2, 6).description(), "TimelineLoop(start: 2.0, end: 6.0, duration: 4.0)");
}

TEST(TimelineLoop, EditDescriptionCutsToOneDecimalAndIsEmptyFromZero)
{
    TimelineLoop prerolled(2, 6);
    prerolled.setPreroll(2);
    struct Case {
        TimelineLoop loop;
        const char* expected;
    };
    const Case cases[] = {
        { TimelineLoop(1.25, 3.99), "(1.2 to 3.9)" },
        { TimelineLoop(0, 3), "" },
        { prerolled, "" },
        { TimelineLoop(2, 6), "(2.0 to 6.0)" },
    };
    for (auto& c : cases)
        EXPECT_EQ(c.loop.editDescription(), c.expected) << c.loop.description();
}

TEST(TimelineObjectFactory, GivesThePrefixAndAFreshTenCharacterIdentifier)
{
    auto first = TimelineObjectFactory::create("region");
    // Ten characters from a fixed alphabet follow the prefix; a second call differs.
    EXPECT_TRUE(std::regex_match(first, std::regex("region_[2346789bdfghjmnpqrtBDFGHJLMNPQRT]{10}"))) << first;
    EXPECT_NE(first, TimelineObjectFactory::create("region"));
}

TEST(TimelineTempo, RateAndVisualTempoFollowTheTempos)
{
    TimelineTempo tempo;
    EXPECT_EQ(tempo.rate(), 1);
    EXPECT_EQ(tempo.ratio(), 1);
    EXPECT_FALSE(tempo.visualTime().tempo());
    EXPECT_FALSE(tempo.tempoIsSet());
    EXPECT_EQ(tempo.snapDivision(RulerSnapType::bar), 1);

    // 0 is stored as no tempo.
    tempo.updateInternalTempo(0);
    EXPECT_FALSE(tempo.internalTempo());
    EXPECT_EQ(tempo.rate(), 1);

    tempo.updateInternalTempo(100);
    // An internal tempo alone keeps the rate at 1.
    EXPECT_EQ(tempo.rate(), 1);
    EXPECT_EQ(tempo.visualTime().tempo(), 100);
    tempo.update(120, true);
    // Master 120 in use over internal 100 gives 1.2, and the visual tempo stays on the internal
    // 100.
    EXPECT_DOUBLE_EQ(tempo.rate(), 1.2);
    EXPECT_EQ(tempo.visualTime().tempo(), 100);
    // A master tempo of 0 is ignored, useMasterTempo included.
    tempo.update(0, false);
    EXPECT_DOUBLE_EQ(tempo.rate(), 1.2);
    EXPECT_TRUE(tempo.useMasterTempo());

    TimelineTempo virtualised;
    virtualised.updateInternalTempo(100);
    virtualised.updateVirtualTempo(150);
    EXPECT_DOUBLE_EQ(virtualised.rate(), 1.5);
    EXPECT_EQ(virtualised.visualTime().tempo(), 150);
    // Locking shows the internal tempo and masks the rate, while calcuateRate and the stored _rate
    // still give 1.5.
    virtualised.setLockNaturalTempo(true);
    EXPECT_EQ(virtualised.rate(), 1);
    EXPECT_EQ(virtualised.ratio(), 1);
    EXPECT_EQ(virtualised.visualTime().tempo(), 100);
    EXPECT_DOUBLE_EQ(virtualised.calcuateRate(), 1.5);
    auto coded = platform::Encoder::encodeToValue(virtualised);
    EXPECT_DOUBLE_EQ(coded.find("_rate")->numberAsDouble().value(), 1.5);

    TimelineTempo fast;
    fast.updateInternalTempo(2000);
    EXPECT_EQ(fast.internalTempo(), 2000);
    // The visual tempo is held at the top of the range, while calcuateRate uses the raw 2000:
    // 120/2000 with the default master.
    EXPECT_EQ(fast.visualTime().tempo(), 1024);
    EXPECT_DOUBLE_EQ(fast.calcuateRate(), 120.0 / 2000);
}

TEST(TimelineTempo, EqualityLooksAtScaleRateAndInternalTempoOnly)
{
    TimelineTempo a;
    TimelineTempo b;
    b.setAllowsTempoChange(false);
    b.update(90, false);
    // The allow flag and master tempo are not compared, so these stay equal; an internal tempo
    // makes them differ.
    EXPECT_EQ(a, b);
    b.updateInternalTempo(100);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.description(),
        "[TimelineTempo internalTempo: nil, masterTempo: 120.0, virtualTempo: nil rate: 1.0, ratio: 1.0, "
        "useMasterTempo: false]");
}

TEST(TimelineTempo, CodesEightKeysAndRefusesARecordWithoutTheRate)
{
    TimelineTempo tempo;
    tempo.updateInternalTempo(100);
    tempo.updateVirtualTempo(150);
    auto data = platform::JSONEncoder().encode(tempo);
    auto back = platform::JSONDecoder().decode<TimelineTempo>(data);
    EXPECT_EQ(back, tempo);
    EXPECT_EQ(back.virtualTempo(), 150);

    auto coded = platform::Encoder::encodeToValue(tempo);
    auto dictionary = *coded.dictionaryValue();
    EXPECT_EQ(dictionary.size(), 8u);
    dictionary.erase("_rate");
    auto incomplete = platform::JSONEncoder().encode(platform::Value(dictionary));
    // Every key is required: dropping _rate makes decoding throw.
    EXPECT_THROW(platform::JSONDecoder().decode<TimelineTempo>(incomplete), platform::DecodingError);
}
