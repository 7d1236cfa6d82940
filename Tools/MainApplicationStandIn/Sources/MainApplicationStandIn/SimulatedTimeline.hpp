#pragma once

#include "MUVXPC/MUVRemoteModel.hpp"

#include "Platform/Media/CMTime.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MainApplicationStandIn {

// A region of the timeline as the panel's scrubber draws it.
struct TimelineRegion {
    double start = 0;
    double duration = 0;
    std::string name;
    // Calibrated red, green, blue and alpha, each 0–1.
    std::array<double, 4> color { 0, 0, 0, 1 };

    bool operator==(const TimelineRegion&) const = default;
};

// The main application's timeline reduced to what the panel sees: a length, a frame duration, a
// playhead that moves in real time while playing, markers, a selection and coloured regions.
// Times are seconds from the timeline's start and always kept within [0, duration].
// Thread-safe: the link calls in on its own queue while tests and the program read from the main thread.
class SimulatedTimeline {
public:
    // Monotonic seconds; tests pass their own to move time by hand.
    using Clock = std::function<double()>;
    static Clock steadyClock();

    // `duration` must be finite and positive, `frameDuration` numeric and positive.
    SimulatedTimeline(double duration, platform::CMTime frameDuration, Clock clock = steadyClock());

    double duration() const { return m_duration; }
    platform::CMTime frameDuration() const;
    void setFrameDuration(platform::CMTime frameDuration);

    // Where the playhead is now, and whether it plays. Playback stops by itself at the end.
    double playheadTime() const;
    MUVXPC::MUVRemotePlayState playState() const;
    // Both at one instant, as a reply carries them.
    std::pair<double, MUVXPC::MUVRemotePlayState> playhead() const;

    // While playing, a move to within a frame of where the playhead already is changes nothing: it is
    // the panel echoing back a time it just read, and following it would hold playback back.
    void movePlayheadTo(double seconds);
    void playAt(double seconds);
    void stop();
    // Seeking and stepping stop playback, as the transport of an editor does.
    void seekToStart();
    void seekToEnd();
    void stepBack();
    void stepForward();
    void seekToPreviousMarker();
    void seekToNextMarker();

    std::vector<double> markers() const;
    void setMarkers(std::vector<double> markers);

    std::optional<double> inPoint() const;
    std::optional<double> outPoint() const;
    void setInPoint(double seconds);
    void setOutPoint(double seconds);
    void clearSelection();
    // Both points set with the in point before the out point.
    bool hasSelection() const;

    std::vector<TimelineRegion> regions() const;
    void setRegions(std::vector<TimelineRegion> regions);
    // `count` regions spread evenly over the timeline, named "Region 1"… in a few colours, with a
    // marker at the start of each.
    void generateRegions(std::size_t count);
    // Replaces every region that overlaps the selection with a new one over the same span; gives how
    // many were replaced. Nothing happens without a selection.
    std::size_t replaceSelectedRegions();

    // The regions as the panel reads them: a "timeline" root with one "region" element per region,
    // its "start", "duration", "name" and "color" ("r,g,b,a") attributes.
    std::string summaryXML() const;

private:
    double clamp(double seconds) const;
    double positionLocked(double now) const;
    void settleLocked(double now);
    void moveLocked(double seconds, bool stopPlayback);

    const double m_duration;
    const Clock m_clock;
    mutable std::mutex m_mutex;
    platform::CMTime m_frameDuration;
    // While playing, the playhead is m_position + (now - m_playStartedAt).
    double m_position = 0;
    bool m_playing = false;
    double m_playStartedAt = 0;
    std::vector<double> m_markers;
    std::optional<double> m_inPoint;
    std::optional<double> m_outPoint;
    std::vector<TimelineRegion> m_regions;
    std::size_t m_replacements = 0;
};

// A number in the shortest C-locale text that reads back to it ("12.5", "300").
std::string decimalText(double value);

} // namespace MainApplicationStandIn
