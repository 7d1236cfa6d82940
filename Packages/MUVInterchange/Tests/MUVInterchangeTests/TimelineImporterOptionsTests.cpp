/*
 * Tests the raw texts of the three importer enums and the TimelineImporterOptions value built from
 * them: its boolean views over projectImportOptions, when it counts as empty, how it compares, and
 * how it is encoded to and decoded from a property list. Raw values are the texts shown to the
 * user, and they are matched with exact case in both directions, including inside decoded data.
 * The plist helper wraps a hand-written dict body in a complete XML property list, so decoding can
 * be tested with chosen keys and values.
 */
#include "MUVInterchange/IAC/TimelineImporterOptions.hpp"

#include "Platform/Foundation/CodingError.hpp"
#include "Platform/Foundation/PropertyList.hpp"

#include <gtest/gtest.h>

using namespace MUVInterchange;

namespace {

platform::Data plist(const std::string& body)
{
    // Only the dict contents vary between tests; the header and closing tags stay fixed.
    const std::string text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
    return platform::Data(text.begin(), text.end());
}

} // namespace

TEST(TimelineImporterOptions, RawValuesAreTheTextsShown)
{
    // Each list follows the order of its all...() function, because element i is compared with
    // entry i.
    const std::vector<std::pair<ProjectImportOption, const char*>> options {
        { ProjectImportOption::duration, "Import duration" }, { ProjectImportOption::frameRate, "Import frame rate" },
        { ProjectImportOption::startTimecode, "Import start timecode" },
        { ProjectImportOption::assignGroups, "Assign region groups" }
    };
    // MarkerImportMode::none and AudioImportMode::none share the raw text "Don't import"; they
    // belong to different enums, so the lookups do not clash.
    const std::vector<std::pair<MarkerImportMode, const char*>> markers { { MarkerImportMode::text, "Text" },
        { MarkerImportMode::audio, "Guess audio" }, { MarkerImportMode::textAndAudio, "Text and Guess Audio" },
        { MarkerImportMode::none, "Don't import" } };
    const std::vector<std::pair<AudioImportMode, const char*>> audio { { AudioImportMode::all, "All audio" },
        { AudioImportMode::none, "Don't import" } };
    ASSERT_EQ(allProjectImportOptions().size(), options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(allProjectImportOptions()[i], options[i].first);
        EXPECT_EQ(rawValue(options[i].first), options[i].second);
        EXPECT_EQ(projectImportOptionFromRawValue(options[i].second), options[i].first);
    }
    ASSERT_EQ(allMarkerImportModes().size(), markers.size());
    for (std::size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(allMarkerImportModes()[i], markers[i].first);
        EXPECT_EQ(rawValue(markers[i].first), markers[i].second);
        EXPECT_EQ(markerImportModeFromRawValue(markers[i].second), markers[i].first);
    }
    ASSERT_EQ(allAudioImportModes().size(), audio.size());
    for (std::size_t i = 0; i < audio.size(); ++i) {
        EXPECT_EQ(allAudioImportModes()[i], audio[i].first);
        EXPECT_EQ(rawValue(audio[i].first), audio[i].second);
        EXPECT_EQ(audioImportModeFromRawValue(audio[i].second), audio[i].first);
    }
    // Letter case is part of the text.
    EXPECT_FALSE(markerImportModeFromRawValue("Guess Audio"));
    EXPECT_FALSE(markerImportModeFromRawValue("text"));
}

TEST(TimelineImporterOptions, BooleanViewsEditTheListAndEmptiness)
{
    // By default the list holds duration, frameRate and startTimecode but not assignGroups, and
    // the options are not empty.
    TimelineImporterOptions options;
    EXPECT_FALSE(options.isEmpty());
    EXPECT_TRUE(options.importSequenceDuration() && options.importFrameRate() && options.importProjectStart());
    EXPECT_FALSE(options.assignRegionGroups());

    options.setAssignRegionGroups(true);
    // Setting true twice appends assignGroups once, at the end, so no duplicate is added.
    options.setAssignRegionGroups(true);
    EXPECT_EQ(options.projectImportOptions,
        (std::vector { ProjectImportOption::duration, ProjectImportOption::frameRate,
            ProjectImportOption::startTimecode, ProjectImportOption::assignGroups }));
    // Setting false removes every occurrence.
    options.projectImportOptions.push_back(ProjectImportOption::frameRate);
    options.setImportFrameRate(false);
    EXPECT_EQ(options.projectImportOptions,
        (std::vector {
            ProjectImportOption::duration, ProjectImportOption::startTimecode, ProjectImportOption::assignGroups }));

    options.setImportSequenceDuration(false);
    options.setImportProjectStart(false);
    options.setAssignRegionGroups(false);
    // An empty list is not enough while the marker mode is not none; once it is none the options
    // count as empty, and the default audio mode does not prevent that.
    EXPECT_FALSE(options.isEmpty());
    options.markerImportMode = MarkerImportMode::none;
    EXPECT_TRUE(options.isEmpty());

    // Order counts for equality.
    TimelineImporterOptions a;
    TimelineImporterOptions b;
    // Same three members, different order, so the values compare unequal.
    b.projectImportOptions
        = { ProjectImportOption::frameRate, ProjectImportOption::duration, ProjectImportOption::startTimecode };
    EXPECT_NE(a, b);
    b.projectImportOptions = a.projectImportOptions;
    EXPECT_EQ(a, b);
}

TEST(TimelineImporterOptions, TravelsAsAPropertyListWithItsRawValues)
{
    TimelineImporterOptions options;
    options.setAssignRegionGroups(true);
    options.markerImportMode = MarkerImportMode::textAndAudio;
    options.audioImportMode = AudioImportMode::all;
    // The encoded text writes each enum as its raw text and uses member names such as
    // audioImportMode as keys.
    auto text = options.plistRepresentation();
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("<string>Text and Guess Audio</string>"), std::string::npos);
    EXPECT_NE(text->find("<string>Assign region groups</string>"), std::string::npos);
    EXPECT_NE(text->find("<key>audioImportMode</key>"), std::string::npos);
    auto data = options.dataRepresentation();
    ASSERT_TRUE(data);
    // Decoding the data, and decoding the base64 string, each give back equal options.
    EXPECT_EQ(TimelineImporterOptions::fromData(*data), options);
    EXPECT_EQ(TimelineImporterOptions::fromBase64EncodedString(*options.base64EncodedString()), options);

    const std::string list = "<key>projectImportOptions</key><array><string>Import duration</string></array>";
    // Hand-written raw texts decode into the matching enum values.
    auto decoded = TimelineImporterOptions::fromData(plist(list
        + "<key>markerImportMode</key><string>Don't import</string><key>audioImportMode</key><string>All "
          "audio</string>"));
    EXPECT_EQ(decoded.projectImportOptions, std::vector { ProjectImportOption::duration });
    EXPECT_EQ(decoded.markerImportMode, MarkerImportMode::none);

    // Refused bodies: a missing audioImportMode, a lowercase marker text, and a capitalised audio
    // text.
    const char* refused[] = {
        "<key>markerImportMode</key><string>Text</string>", // no audio mode
        "<key>markerImportMode</key><string>text</string><key>audioImportMode</key><string>All audio</string>",
        "<key>markerImportMode</key><string>Text</string><key>audioImportMode</key><string>All Audio</string>",
    };
    for (const char* body : refused) {
        SCOPED_TRACE(body);
        EXPECT_THROW(TimelineImporterOptions::fromData(plist(list + body)), platform::DecodingError);
    }
    // A wrong-case text inside the projectImportOptions array is refused as well, with a
    // DecodingError.
    EXPECT_THROW(
        TimelineImporterOptions::fromData(plist(
            "<key>projectImportOptions</key><array><string>Import Duration</string></array>"
            "<key>markerImportMode</key><string>Text</string><key>audioImportMode</key><string>All audio</string>")),
        platform::DecodingError);
}
