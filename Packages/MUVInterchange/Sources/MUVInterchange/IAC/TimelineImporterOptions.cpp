/*
 * Maps the three import-option enumerations to and from their display texts through one table
 * each, and codes TimelineImporterOptions as a keyed container. The lookups work on the tables
 * alone: a case's raw value is read by its position, and text is matched by scanning. The option
 * list keeps the order in which options were switched on. The accessors add or remove entries
 * through contains and set.
 */
#include "MUVInterchange/IAC/TimelineImporterOptions.hpp"

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"
#include "Platform/Foundation/PropertyListCoder.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace MUVInterchange {

namespace {

    // One table per enumeration: the cases in declaration order with their raw values.
    constexpr std::array<std::pair<ProjectImportOption, const char*>, 4> projectOptionTable { {
        { ProjectImportOption::duration, "Import duration" },
        { ProjectImportOption::frameRate, "Import frame rate" },
        { ProjectImportOption::startTimecode, "Import start timecode" },
        { ProjectImportOption::assignGroups, "Assign region groups" },
    } };

    // MarkerImportMode::none and AudioImportMode::none share the text "Don't import". Each is
    // looked up only in its own table, so they never clash.
    constexpr std::array<std::pair<MarkerImportMode, const char*>, 4> markerModeTable { {
        { MarkerImportMode::text, "Text" },
        { MarkerImportMode::audio, "Guess audio" },
        { MarkerImportMode::textAndAudio, "Text and Guess Audio" },
        { MarkerImportMode::none, "Don't import" },
    } };

    constexpr std::array<std::pair<AudioImportMode, const char*>, 2> audioModeTable { {
        { AudioImportMode::all, "All audio" },
        { AudioImportMode::none, "Don't import" },
    } };

    // Lists the cases in table order; the callers keep the result in a function-local static,
    // built once on first use.
    template <class Table> auto allCases(const Table& table)
    {
        std::vector<typename Table::value_type::first_type> cases;
        for (const auto& entry : table)
            cases.push_back(entry.first);
        return cases;
    }

    template <class Table> std::string rawValueIn(const Table& table, typename Table::value_type::first_type value)
    {
        // The case's underlying value is its index: MarkerImportMode::none is 3, giving "Don't
        // import".
        return table[static_cast<std::size_t>(value)].second;
    }

    template <class Table>
    std::optional<typename Table::value_type::first_type> fromRawValueIn(const Table& table, std::string_view text)
    {
        // Case-sensitive exact match, first entry wins: "text" is not "Text".
        for (const auto& entry : table)
            if (text == entry.second)
                return entry.first;
        return std::nullopt;
    }

} // namespace

const std::vector<ProjectImportOption>& allProjectImportOptions()
{
    static const auto all = allCases(projectOptionTable);
    return all;
}

std::string rawValue(ProjectImportOption option)
{
    return rawValueIn(projectOptionTable, option);
}

std::optional<ProjectImportOption> projectImportOptionFromRawValue(std::string_view text)
{
    return fromRawValueIn(projectOptionTable, text);
}

const std::vector<MarkerImportMode>& allMarkerImportModes()
{
    static const auto all = allCases(markerModeTable);
    return all;
}

std::string rawValue(MarkerImportMode mode)
{
    return rawValueIn(markerModeTable, mode);
}

std::optional<MarkerImportMode> markerImportModeFromRawValue(std::string_view text)
{
    return fromRawValueIn(markerModeTable, text);
}

const std::vector<AudioImportMode>& allAudioImportModes()
{
    static const auto all = allCases(audioModeTable);
    return all;
}

std::string rawValue(AudioImportMode mode)
{
    return rawValueIn(audioModeTable, mode);
}

std::optional<AudioImportMode> audioImportModeFromRawValue(std::string_view text)
{
    return fromRawValueIn(audioModeTable, text);
}

TimelineImporterOptions TimelineImporterOptions::fromData(const platform::Data& data)
{
    return platform::PropertyListDecoder().decode<TimelineImporterOptions>(data);
}

TimelineImporterOptions TimelineImporterOptions::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    TimelineImporterOptions options;
    // The defaults are cleared first so the decoded list replaces them; otherwise decoding
    // ["Assign region groups"] would yield four options instead of one.
    options.projectImportOptions.clear();
    auto list = container.nestedUnkeyedContainer("projectImportOptions");
    while (!list.isAtEnd())
        options.projectImportOptions.push_back(
            platform::decodeRawValue<std::string>(list.superDecoder(), projectImportOptionFromRawValue));
    options.markerImportMode
        = platform::decodeRawValue<std::string>(container.decoder("markerImportMode"), markerImportModeFromRawValue);
    options.audioImportMode
        = platform::decodeRawValue<std::string>(container.decoder("audioImportMode"), audioImportModeFromRawValue);
    return options;
}

void TimelineImporterOptions::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("projectImportOptions", projectImportOptions);
    container.encode("markerImportMode", markerImportMode);
    container.encode("audioImportMode", audioImportMode);
}

bool TimelineImporterOptions::isEmpty() const
{
    // Any entry in the list makes the options non-empty, whatever the two modes say.
    return projectImportOptions.empty() && markerImportMode == MarkerImportMode::none
        && audioImportMode == AudioImportMode::none;
}

bool TimelineImporterOptions::contains(ProjectImportOption option) const
{
    // Linear scan; set adds an option only when it is absent.
    return std::ranges::find(projectImportOptions, option) != projectImportOptions.end();
}

void TimelineImporterOptions::set(ProjectImportOption option, bool on)
{
    if (!on) {
        // std::erase removes every equal entry, so a decoded list holding an option twice loses
        // both.
        std::erase(projectImportOptions, option);
        return;
    }
    // Switching on appends at the end. From the defaults, turning frame rate off and on gives
    // [duration, startTimecode, frameRate], which no longer equals the defaults.
    if (!contains(option))
        projectImportOptions.push_back(option);
}

} // namespace MUVInterchange
