/*
 * Checks the media helpers. Asset queries report which kinds of track a movie or audio file has,
 * its audio format and the format descriptions of a track, and whether a player counts as playing.
 * Audio component descriptions are turned into hex uid text and parsed back.
 * AudioEffectDescription is checked for equality and for keeping its state as a property list.
 * LoudnessDescription is checked for description text, averaging, ordering, hashing and coding.
 * The asset tests read movie and WAV files that the media fixtures write into a per-test folder;
 * the other tests build their values in memory.
 */
#include "QRVKUtils/Definitions/AudioEffectDescription.hpp"
#include "QRVKUtils/Definitions/LoudnessDescription.hpp"
#include "QRVKUtils/Extensions/AVFoundation/AudioComponentDescriptionExtensions.hpp"
#include "QRVKUtils/Extensions/AVFoundation/MediaAssetExtensions.hpp"

#include "Platform/Foundation/PropertyListCoder.hpp"
#include "Platform/Testing/MediaFixtures.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace QRVKUtils;
namespace media = platform::test::media;

TEST(MediaAssetExtensions, AnswerForAMovieAndForAnAudioFile)
{
    platform::test::TestFolder folder;
    // The movie has one sound track stored as "sowt" and one timecode track, and no video track.
    platform::URLAsset movie(platform::Url::fileURLWithPath(folder.write(
        "take.mov", media::movie("qt  ", media::track("soun", "sowt", 1) + media::track("tmcd", "tmcd")))));
    EXPECT_TRUE(hasAudio(movie));
    EXPECT_TRUE(hasTimecode(movie));
    EXPECT_FALSE(hasVideo(movie));
    // The movie does not open as an audio file: the format comes from its first sound track.
    auto format = audioFormat(movie);
    ASSERT_TRUE(format);
    // The single sound track reports one channel in linear PCM.
    EXPECT_EQ(format->channelCount, 1u);
    EXPECT_EQ(format->formatID, platform::fourCharCode("lpcm"));
    // mediaFormats lists each format description of a track as type and subtype text.
    auto formats = mediaFormats(movie.tracks(platform::MediaType::audio).at(0));
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].type, "soun");
    EXPECT_EQ(formats[0].subType, "sowt");

    platform::URLAsset video(platform::Url::fileURLWithPath(
        folder.write("picture.mov", media::movie("qt  ", media::track("vide", "avc1")))));
    EXPECT_TRUE(hasVideo(video));
    EXPECT_FALSE(hasAudio(video));
    EXPECT_FALSE(hasTimecode(video));
    EXPECT_FALSE(audioFormat(video));

    // The fixture writes 441 frames of 2-channel audio at 44100 Hz, and the format read back must
    // match the expected value field for field.
    platform::URLAsset wav(platform::Url::fileURLWithPath(folder.write("tone.wav", media::wav(44100, 2, 441))));
    EXPECT_EQ(audioFormat(wav), (platform::AudioFormat { 44100, 2, platform::fourCharCode("lpcm"), 16, false }));
}

TEST(MediaAssetExtensions, FormatsThatDoNotReadAsTextAreLeftOut)
{
    platform::MediaTrack track({ platform::fourCharCode("soun"),
        { { platform::fourCharCode("soun"), 0x6c70ff6d, std::nullopt }, // invalid UTF-8 in the subtype
            { platform::fourCharCode("soun"), 0x61000000, std::nullopt }, // zero in second place
            { 0xefbfbd00, platform::fourCharCode("lpcm"), std::nullopt } } }); // a replacement character type
    // Of the three descriptions only one reads as text, and its subtype reads "a".
    auto formats = mediaFormats(track);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].subType, "a");
}

TEST(MediaAssetExtensions, APlayerPlaysWhenMovingWithoutError)
{
    // The stub fixes the rate and the error, which are the two values isPlaying inspects.
    struct StubPlayer : platform::Player {
        StubPlayer(double speed, std::optional<platform::Error> failure)
            : speed(speed)
            , failure(std::move(failure))
        {
        }
        double speed;
        std::optional<platform::Error> failure;
        double rate() const override { return speed; }
        std::optional<platform::Error> error() const override { return failure; }
    };
    // Playing needs a nonzero rate and no error; a rate of 0 or a present error each give false.
    EXPECT_TRUE(isPlaying(StubPlayer(1, std::nullopt)));
    EXPECT_FALSE(isPlaying(StubPlayer(0, std::nullopt)));
    EXPECT_FALSE(isPlaying(StubPlayer(1, platform::Error("Player", 1))));
}

TEST(AudioComponentDescription, UidTextsAndTheirParsing)
{
    using Description = platform::AudioComponentDescription;
    const Description delay { platform::fourCharCode("aufx"), platform::fourCharCode("dely"),
        platform::fourCharCode("test") };
    // The uid is the three codes in lowercase hex, concatenated.
    EXPECT_EQ(uid(delay), "6175667864656c7974657374");
    // Values are not padded to eight digits: 1, 2 and 3 give "010203".
    EXPECT_EQ(uid(Description { 1, 2, 3 }), "010203");

    // Parsing accepts upper case, a 0x prefix and leading text, and rejects non-hex digits.
    // Because it needs 24 characters, "010203" does not parse back. The last two non-empty cases
    // show the text is read as three eight-character groups, each of which may carry a sign:
    // "-0000000" passes as 0, while "-1000000" is negative and fails.
    const std::pair<const char*, std::optional<Description>> cases[] = {
        { "6175667864656c7974657374", delay },
        { "0X6175667864656C7974657374", delay },
        { "Delay 0x6175667864656c7974657374", delay },
        { "010203", std::nullopt },
        { "6175667864656c797465737g", std::nullopt },
        { "61756678-0000000+0000001", Description { 0x61756678, 0, 1 } },
        { "61756678-100000064656c79", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(audioComponentDescription(text), expected);
    }
}

TEST(AudioEffectDescription, EqualByUidAndKeepsItsStateAsAPropertyList)
{
    // a and b share a uid but differ in every other field, yet compare equal, so equality is by
    // uid.
    AudioEffectDescription a(
        std::string("6175667864656c7974657374"), 0, true, true, std::string("Delay"), std::nullopt, std::nullopt);
    AudioEffectDescription b(
        std::string("6175667864656c7974657374"), 3, false, false, std::string("Other"), std::nullopt, std::nullopt);
    EXPECT_EQ(a, b);
    // Two default descriptions compare equal to each other but differ from one with a uid.
    EXPECT_NE(a, AudioEffectDescription());
    EXPECT_EQ(AudioEffectDescription(), AudioEffectDescription());
    // No state is kept until a dictionary is set, so no property list can be made.
    EXPECT_FALSE(a.fullStateDictionary);
    EXPECT_FALSE(a.fullStatePlist());
    EXPECT_FALSE(a.presetID);
    EXPECT_EQ(a.componentDescription()->componentSubType, platform::fourCharCode("dely"));
    // A uid too short to parse gives no component description.
    EXPECT_FALSE(AudioEffectDescription(std::string("0102"), 0, false, false, {}, {}, {}).componentDescription());

    // The state written as a property list must read back into a fresh description unchanged.
    a.fullStateDictionary = platform::ValueDictionary { { "mix", platform::Value(0.5) } };
    auto element = a.fullStatePlist();
    ASSERT_TRUE(element);
    AudioEffectDescription copy;
    copy.parse(*element);
    EXPECT_EQ(copy.fullStateDictionary, a.fullStateDictionary);
}

TEST(LoudnessDescription, DescriptionTexts)
{
    // Values print with one decimal. An LRA of 0 prints as N/A, although LUFS 0.0 prints. -0.96
    // dBTP prints as -1.0, -14.05 as -14.1 and 3.25 as 3.3. Absent values print as N/A.
    const std::pair<LoudnessDescription, const char*> cases[] = {
        { { -23.0, 7.5, -1.0f }, "-23.0 LUFS, -1.0 dBTP, 7.5 LRA" },
        { { -23.04, 0, -0.96f }, "-23.0 LUFS, -1.0 dBTP, N/A LRA" },
        { { 0.0, std::nullopt, 0.0f }, "0.0 LUFS, 0.0 dBTP, N/A LRA" },
        { { -14.05, 3.25, std::nullopt }, "-14.1 LUFS, N/A dBTP, 3.3 LRA" },
        { {}, "N/A LUFS, N/A dBTP, N/A LRA" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(value.description(), text);
}

TEST(LoudnessDescription, AveragesEachValueOverTheMeasurementsThatHaveIt)
{
    // Each field averages over the entries that have it: LUFS (-20 + -24) / 2 = -22, LRA 6 from
    // the second entry only, and true peak -1 from the first entry only.
    auto average = LoudnessDescription::averageLoudness({ { -20, std::nullopt, -1.0f }, { -24, 6, std::nullopt } });
    EXPECT_EQ(average, (LoudnessDescription { -22, 6, -1.0f }));
    auto inf = std::numeric_limits<double>::infinity();
    // A LUFS of -inf is left out of the average, and when every entry is -inf no LUFS results.
    EXPECT_EQ(LoudnessDescription::averageLoudness({ { -inf, {}, {} }, { -20, {}, {} } }).lufs, -20);
    EXPECT_FALSE(LoudnessDescription::averageLoudness({ { -inf, {}, {} }, { -inf, {}, {} } }).lufs);
    // An infinite LRA is kept, so the average stays infinite.
    EXPECT_TRUE(std::isinf(*LoudnessDescription::averageLoudness({ { {}, inf, {} }, { {}, 4, {} } }).loudnessRange));
    // An empty list gives a description with every value absent.
    EXPECT_EQ(LoudnessDescription::averageLoudness({}), LoudnessDescription());
}

TEST(LoudnessDescription, OrdersByLoudnessAndCodesPresentValuesOnly)
{
    // A description without LUFS is neither less nor greater than another, yet both <= and >=
    // hold.
    LoudnessDescription quiet { -30, {}, {} }, loud { -10, {}, {} }, unknown;
    EXPECT_TRUE(quiet < loud);
    EXPECT_TRUE(loud > quiet);
    EXPECT_FALSE(unknown < loud);
    EXPECT_FALSE(unknown > loud);
    EXPECT_TRUE(unknown <= loud && unknown >= loud);
    // -0.0 and 0.0 hash alike, as they compare equal.
    EXPECT_EQ(std::hash<LoudnessDescription>()({ -0.0, {}, {} }), std::hash<LoudnessDescription>()({ 0.0, {}, {} }));

    // Only present values are encoded, so the dictionary holds just the "truePeak" key.
    auto encoded = platform::Encoder::encodeToValue(LoudnessDescription { {}, {}, -1.5f });
    ASSERT_TRUE(encoded.isDictionary());
    EXPECT_EQ(encoded.dictionaryValue()->size(), 1u);
    EXPECT_EQ(encoded.dictionaryValue()->count("truePeak"), 1u);
    // Decoding an empty dictionary gives every value absent.
    platform::Value empty(platform::ValueDictionary {});
    EXPECT_EQ(LoudnessDescription::decode(platform::Decoder(empty)), LoudnessDescription());
}
