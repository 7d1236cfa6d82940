/*
 * Simulates an editor's timeline of fixed length, with a playhead, markers, an in/out selection
 * and coloured regions, all guarded by m_mutex. While playing, the stored position is counted from
 * the clock reading taken when play started, so the current time is computed on each read rather
 * than advanced by ticks. Each mutator first settles the time played so far into the stored
 * position, then moves it. Positions, markers and in/out points are clamped to [0, duration]. The
 * clock is a function passed in, defaulting to the steady clock in seconds.
 */
#include "MainApplicationStandIn/SimulatedTimeline.hpp"

#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace MainApplicationStandIn {

namespace {

    // Colours the generated regions cycle through.
    constexpr std::array<std::array<double, 4>, 6> kPalette { {
        { 0.90, 0.30, 0.25, 1 },
        { 0.95, 0.65, 0.20, 1 },
        { 0.35, 0.75, 0.40, 1 },
        { 0.25, 0.55, 0.90, 1 },
        { 0.60, 0.40, 0.85, 1 },
        { 0.85, 0.40, 0.65, 1 },
    } };
    // The colour replaceSelectedRegions gives each region it renames.
    constexpr std::array<double, 4> kReplacementColor { 0.95, 0.95, 0.95, 1 };

} // namespace

std::string decimalText(double value)
{
    // to_chars without a format writes the shortest text that reads back as the same double,
    // whatever the locale: 0.1 gives "0.1". 64 characters hold any double.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

SimulatedTimeline::Clock SimulatedTimeline::steadyClock()
{
    return [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
}

SimulatedTimeline::SimulatedTimeline(double duration, platform::CMTime frameDuration, Clock clock)
    : m_duration(duration)
    , m_clock(clock ? std::move(clock) : steadyClock())
{
    // NaN and infinities fail isfinite; zero and negative lengths are refused as well.
    if (!std::isfinite(duration) || duration <= 0)
        throw std::invalid_argument("timeline duration must be finite and positive");
    setFrameDuration(frameDuration);
}

platform::CMTime SimulatedTimeline::frameDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_frameDuration;
}

void SimulatedTimeline::setFrameDuration(platform::CMTime frameDuration)
{
    // Checked before the lock is taken, so a refused value leaves the old frame duration in place;
    // steps and move tolerances are all measured in this duration.
    if (!frameDuration.isNumeric() || frameDuration.value <= 0 || frameDuration.timescale <= 0)
        throw std::invalid_argument("frame duration must be a positive number");
    std::lock_guard lock(m_mutex);
    m_frameDuration = frameDuration;
}

double SimulatedTimeline::clamp(double seconds) const
{
    return std::clamp(seconds, 0.0, m_duration);
}

double SimulatedTimeline::positionLocked(double now) const
{
    if (!m_playing)
        return m_position;
    // Example: stored 2.0, play started at clock 10, clock now 13.5, gives 5.5, clamped to the
    // duration.
    return clamp(m_position + (now - m_playStartedAt));
}

// Folds the time played so far into the stored position; stops at the end.
void SimulatedTimeline::settleLocked(double now)
{
    if (!m_playing)
        return;
    m_position = positionLocked(now);
    // Restarting the count at now keeps the time already folded in from being counted again.
    m_playStartedAt = now;
    // Reaching the end turns play off, so later reads stay at the end.
    if (m_position >= m_duration)
        m_playing = false;
}

void SimulatedTimeline::moveLocked(double seconds, bool stopPlayback)
{
    double now = m_clock();
    settleLocked(now);
    // Play keeps going from the new spot unless stopPlayback, since moveLocked touches m_playing
    // only then.
    m_position = clamp(seconds);
    m_playStartedAt = now;
    if (stopPlayback)
        m_playing = false;
}

double SimulatedTimeline::playheadTime() const
{
    std::lock_guard lock(m_mutex);
    return positionLocked(m_clock());
}

MUVXPC::MUVRemotePlayState SimulatedTimeline::playState() const
{
    return playhead().second;
}

std::pair<double, MUVXPC::MUVRemotePlayState> SimulatedTimeline::playhead() const
{
    std::lock_guard lock(m_mutex);
    double position = positionLocked(m_clock());
    // Reported stopped at the end even while m_playing is still set, before a settle has cleared
    // it.
    bool playing = m_playing && position < m_duration;
    return { position, playing ? MUVXPC::MUVRemotePlayState::playing : MUVXPC::MUVRemotePlayState::stopped };
}

void SimulatedTimeline::movePlayheadTo(double seconds)
{
    std::lock_guard lock(m_mutex);
    // While playing, a move within one frame of the playhead is ignored: at 5.02 with 1/30 s
    // frames, a move to 5.0 does nothing, while a move to 5.1 carries on playing from 5.1.
    if (m_playing && std::abs(positionLocked(m_clock()) - clamp(seconds)) <= m_frameDuration.seconds())
        return;
    moveLocked(seconds, false);
}

void SimulatedTimeline::playAt(double seconds)
{
    std::lock_guard lock(m_mutex);
    moveLocked(seconds, true);
    // Playing from the very end would stop at once: start over, as an editor's play button does.
    if (m_position >= m_duration)
        m_position = 0;
    // Play is counted from the m_playStartedAt that moveLocked set to now.
    m_playing = true;
}

void SimulatedTimeline::stop()
{
    std::lock_guard lock(m_mutex);
    settleLocked(m_clock());
    m_playing = false;
}

void SimulatedTimeline::seekToStart()
{
    std::lock_guard lock(m_mutex);
    moveLocked(0, true);
}

void SimulatedTimeline::seekToEnd()
{
    std::lock_guard lock(m_mutex);
    moveLocked(m_duration, true);
}

void SimulatedTimeline::stepBack()
{
    std::lock_guard lock(m_mutex);
    // Settling first steps from the position played so far: at 1.0 with 1/25 s frames this goes to
    // 0.96, and at 0 clamping keeps it at 0.
    settleLocked(m_clock());
    moveLocked(m_position - m_frameDuration.seconds(), true);
}

void SimulatedTimeline::stepForward()
{
    std::lock_guard lock(m_mutex);
    settleLocked(m_clock());
    moveLocked(m_position + m_frameDuration.seconds(), true);
}

void SimulatedTimeline::seekToPreviousMarker()
{
    std::lock_guard lock(m_mutex);
    settleLocked(m_clock());
    // A marker closer than half a frame counts as where the playhead is, so repeated presses walk back.
    double limit = m_position - m_frameDuration.seconds() / 2;
    std::optional<double> found;
    for (double marker : m_markers)
        if (marker < limit && (!found || marker > *found))
            found = marker;
    moveLocked(found.value_or(0), true);
}

void SimulatedTimeline::seekToNextMarker()
{
    std::lock_guard lock(m_mutex);
    settleLocked(m_clock());
    // The same rule forward; with no later marker the playhead goes to the end.
    double limit = m_position + m_frameDuration.seconds() / 2;
    std::optional<double> found;
    for (double marker : m_markers)
        if (marker > limit && (!found || marker < *found))
            found = marker;
    moveLocked(found.value_or(m_duration), true);
}

std::vector<double> SimulatedTimeline::markers() const
{
    std::lock_guard lock(m_mutex);
    return m_markers;
}

void SimulatedTimeline::setMarkers(std::vector<double> markers)
{
    // Non-finite markers are dropped and the rest clamped and sorted; duplicates stay.
    std::erase_if(markers, [](double marker) { return !std::isfinite(marker); });
    for (double& marker : markers)
        marker = clamp(marker);
    std::sort(markers.begin(), markers.end());
    std::lock_guard lock(m_mutex);
    m_markers = std::move(markers);
}

std::optional<double> SimulatedTimeline::inPoint() const
{
    std::lock_guard lock(m_mutex);
    return m_inPoint;
}

std::optional<double> SimulatedTimeline::outPoint() const
{
    std::lock_guard lock(m_mutex);
    return m_outPoint;
}

void SimulatedTimeline::setInPoint(double seconds)
{
    std::lock_guard lock(m_mutex);
    // The in point is not checked against the out point; hasSelection and replaceSelectedRegions
    // need in strictly before out.
    m_inPoint = clamp(seconds);
}

void SimulatedTimeline::setOutPoint(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_outPoint = clamp(seconds);
}

void SimulatedTimeline::clearSelection()
{
    std::lock_guard lock(m_mutex);
    m_inPoint.reset();
    m_outPoint.reset();
}

bool SimulatedTimeline::hasSelection() const
{
    std::lock_guard lock(m_mutex);
    return m_inPoint && m_outPoint && *m_inPoint < *m_outPoint;
}

std::vector<TimelineRegion> SimulatedTimeline::regions() const
{
    std::lock_guard lock(m_mutex);
    return m_regions;
}

void SimulatedTimeline::setRegions(std::vector<TimelineRegion> regions)
{
    std::lock_guard lock(m_mutex);
    m_regions = std::move(regions);
}

void SimulatedTimeline::generateRegions(std::size_t count)
{
    std::vector<TimelineRegion> regions;
    std::vector<double> markers;
    if (count > 0) {
        // Example: duration 10, count 4: slot 2.5, so region i starts at i·2.5 + 0.25 and lasts
        // 2.0, leaving 0.25 free at each side of its slot; markers sit at region starts and
        // colours repeat every six regions.
        double slot = m_duration / double(count);
        for (std::size_t i = 0; i < count; ++i) {
            TimelineRegion region;
            region.start = double(i) * slot + slot * 0.1;
            region.duration = slot * 0.8;
            region.name = "Region " + std::to_string(i + 1);
            region.color = kPalette[i % kPalette.size()];
            markers.push_back(region.start);
            regions.push_back(std::move(region));
        }
    }
    // Each setter takes the lock on its own, so a reader between the two calls sees the new
    // regions with the old markers.
    setRegions(std::move(regions));
    setMarkers(std::move(markers));
}

std::size_t SimulatedTimeline::replaceSelectedRegions()
{
    std::lock_guard lock(m_mutex);
    if (!(m_inPoint && m_outPoint && *m_inPoint < *m_outPoint))
        return 0;
    std::size_t replaced = 0;
    for (auto& region : m_regions) {
        // Overlap is strict: with in 3 and out 5, a region from 1 lasting 2 ends at 3 and is left
        // alone.
        bool overlaps = region.start < *m_outPoint && region.start + region.duration > *m_inPoint;
        if (!overlaps)
            continue;
        // m_replacements counts across calls, so names keep rising: a second call goes on from the
        // number the first ended at.
        region.name = "Replacement " + std::to_string(++m_replacements);
        region.color = kReplacementColor;
        ++replaced;
    }
    return replaced;
}

std::string SimulatedTimeline::summaryXML() const
{
    platform::XMLElementModel root("timeline");
    // regions() copies under the lock; the XML is built without holding it.
    for (const auto& region : regions()) {
        auto element = root.addChild("region");
        element.setAttribute("start", decimalText(region.start));
        element.setAttribute("duration", decimalText(region.duration));
        element.setAttribute("name", region.name);
        element.setAttribute("color",
            decimalText(region.color[0]) + "," + decimalText(region.color[1]) + "," + decimalText(region.color[2]) + ","
                + decimalText(region.color[3]));
    }
    return platform::XMLDocumentModel(root).xmlString();
}

} // namespace MainApplicationStandIn
