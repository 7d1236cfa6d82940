/*
 * Keeps the timeline scale consistent: the constructor and every setter check or clamp their input
 * and then derive the measure again, while stored() skips both to restore saved state exactly as
 * given.
 */
#include "QRVKTime/VisualMusicalTime.hpp"

#include <cmath>

namespace QRVKTime {

namespace {

    bool isUsablePixelsPerSecond(double value)
    {
        return std::isfinite(value) && value > 0;
    }

} // namespace

VisualMusicalTime::VisualMusicalTime(
    double pixelsPerSecond, std::optional<double> tempo, std::optional<TimeSignature> timeSignature)
    : m_pixelsPerSecond(isUsablePixelsPerSecond(pixelsPerSecond) ? pixelsPerSecond : 30)
    , m_tempo(tempo ? std::optional(clampedTempo(*tempo)) : std::nullopt)
    , m_timeSignature(timeSignature)
{
    deriveVisualMeasure();
}

VisualMusicalTime VisualMusicalTime::stored(double pixelsPerSecond, std::optional<double> tempo,
    std::optional<TimeSignature> timeSignature, std::optional<VisualMusicalMeasure> visualMeasure)
{
    // Built through the private default constructor, so no derivation runs and the given measure
    // may disagree with the other fields.
    VisualMusicalTime time;
    time.m_pixelsPerSecond = pixelsPerSecond;
    time.m_tempo = tempo;
    time.m_timeSignature = timeSignature;
    time.m_visualMeasure = visualMeasure;
    return time;
}

// 1 or less (and not-a-number) gives 1, more than 1024 gives 1024.
double VisualMusicalTime::clampedTempo(double tempo)
{
    if (!(tempo > tempoRange.lowerBound))
        return tempoRange.lowerBound;
    if (tempo > tempoRange.upperBound)
        return tempoRange.upperBound;
    return tempo;
}

void VisualMusicalTime::setPixelsPerSecond(double pixelsPerSecond)
{
    // Unusable input leaves both the scale and the measure unchanged, rather than falling back to
    // 30 as the constructor does.
    if (!isUsablePixelsPerSecond(pixelsPerSecond))
        return;
    m_pixelsPerSecond = pixelsPerSecond;
    deriveVisualMeasure();
}

void VisualMusicalTime::setTempo(std::optional<double> tempo)
{
    m_tempo = tempo ? std::optional(clampedTempo(*tempo)) : std::nullopt;
    deriveVisualMeasure();
}

void VisualMusicalTime::setTimeSignature(std::optional<TimeSignature> timeSignature)
{
    m_timeSignature = timeSignature;
    deriveVisualMeasure();
}

void VisualMusicalTime::deriveVisualMeasure()
{
    // The tempo > 0 check covers tempos set through stored(), which are not clamped: after a
    // stored tempo of 0, a later setter leaves no measure.
    if (m_tempo && *m_tempo > 0 && m_timeSignature)
        m_visualMeasure = VisualMusicalMeasure::derived(m_pixelsPerSecond, *m_tempo, *m_timeSignature);
    else
        m_visualMeasure.reset();
}

bool VisualMusicalTime::operator==(const VisualMusicalTime& other) const
{
    return m_pixelsPerSecond == other.m_pixelsPerSecond && m_tempo == other.m_tempo
        && m_timeSignature == other.m_timeSignature;
}

} // namespace QRVKTime
