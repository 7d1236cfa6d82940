#pragma once

#include "QRVKUtils/Protocols/Serializable.hpp"

#include "Platform/Foundation/Value.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Decoder;
class Encoder;
} // namespace platform

namespace MUVInterchange {

// The user's choices for importing a timeline made in another program. Travels as a property list
// with the keys "projectImportOptions", "markerImportMode" and "audioImportMode"; the raw values
// of its enumerations are also the texts the user sees.
struct TimelineImporterOptions : QRVKUtils::Serializable<TimelineImporterOptions> {
    enum class ProjectImportOption { duration, frameRate, startTimecode, assignGroups };
    enum class MarkerImportMode { text, audio, textAndAudio, none };
    enum class AudioImportMode { all, none };

    std::vector<ProjectImportOption> projectImportOptions { ProjectImportOption::duration,
        ProjectImportOption::frameRate, ProjectImportOption::startTimecode };
    MarkerImportMode markerImportMode = MarkerImportMode::text;
    AudioImportMode audioImportMode = AudioImportMode::none;

    // Decodes property-list data; all three keys are required and raw values must match exactly.
    // Throws the decoder's error.
    static TimelineImporterOptions fromData(const platform::Data& data);
    static TimelineImporterOptions decode(const platform::Decoder& decoder);
    void encode(platform::Encoder& encoder) const;

    // No project option and neither markers nor audio imported.
    bool isEmpty() const;

    // Views of `projectImportOptions`: setting true appends the option once, false removes it.
    bool importSequenceDuration() const { return contains(ProjectImportOption::duration); }
    void setImportSequenceDuration(bool on) { set(ProjectImportOption::duration, on); }
    bool importFrameRate() const { return contains(ProjectImportOption::frameRate); }
    void setImportFrameRate(bool on) { set(ProjectImportOption::frameRate, on); }
    bool importProjectStart() const { return contains(ProjectImportOption::startTimecode); }
    void setImportProjectStart(bool on) { set(ProjectImportOption::startTimecode, on); }
    bool assignRegionGroups() const { return contains(ProjectImportOption::assignGroups); }
    void setAssignRegionGroups(bool on) { set(ProjectImportOption::assignGroups, on); }

    // The order of the options counts.
    bool operator==(const TimelineImporterOptions& other) const
    {
        return projectImportOptions == other.projectImportOptions && markerImportMode == other.markerImportMode
            && audioImportMode == other.audioImportMode;
    }

private:
    bool contains(ProjectImportOption option) const;
    void set(ProjectImportOption option, bool on);
};

using ProjectImportOption = TimelineImporterOptions::ProjectImportOption;
using MarkerImportMode = TimelineImporterOptions::MarkerImportMode;
using AudioImportMode = TimelineImporterOptions::AudioImportMode;

const std::vector<ProjectImportOption>& allProjectImportOptions();
std::string rawValue(ProjectImportOption option);
std::optional<ProjectImportOption> projectImportOptionFromRawValue(std::string_view text);

const std::vector<MarkerImportMode>& allMarkerImportModes();
std::string rawValue(MarkerImportMode mode);
std::optional<MarkerImportMode> markerImportModeFromRawValue(std::string_view text);

const std::vector<AudioImportMode>& allAudioImportModes();
std::string rawValue(AudioImportMode mode);
std::optional<AudioImportMode> audioImportModeFromRawValue(std::string_view text);

} // namespace MUVInterchange
