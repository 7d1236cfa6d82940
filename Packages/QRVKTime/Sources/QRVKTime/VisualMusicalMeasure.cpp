/*
 * Builds pixel measures either from a scale, tempo and signature or from saved widths: make checks
 * the tempo before computing, derived computes without checking, and stored copies the values as
 * given.
 */
#include "QRVKTime/VisualMusicalMeasure.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

namespace QRVKTime {

VisualMusicalMeasure::VisualMusicalMeasure(const TimeSignature& timeSignature, double tempo,
    double pixelsPerSubdivision, double pixelsPerBeat, double pixelsPerBar)
    : m_timeSignature(timeSignature)
    , m_tempo(tempo)
    , m_pixelsPerSubdivision(pixelsPerSubdivision)
    , m_pixelsPerBeat(pixelsPerBeat)
    , m_pixelsPerBar(pixelsPerBar)
{
}

VisualMusicalMeasure VisualMusicalMeasure::make(
    double pixelsPerSecond, double tempo, const TimeSignature& timeSignature)
{
    // This test also rejects NaN; a zero tempo would divide by zero in derived.
    if (!(tempo > 0))
        throw QRVKUtils::makeError("tempo must be greater than zero");
    return derived(pixelsPerSecond, tempo, timeSignature);
}

VisualMusicalMeasure VisualMusicalMeasure::derived(
    double pixelsPerSecond, double tempo, const TimeSignature& timeSignature)
{
    // Example: at 120 pixels per second, tempo 120 and numerator 3, one beat lasts 0.5 s, which is
    // 60 pixels. The subdivision is 60 / 3 = 20, the beat 80 and the bar 240.
    auto numerator = static_cast<double>(timeSignature.numerator());
    // Divided by the numerator, not by four: the ruler's snapping is tuned to these widths.
    double pixelsPerSubdivision = pixelsPerSecond / (tempo / 60) / numerator;
    double pixelsPerBeat = pixelsPerSubdivision * 4;
    double pixelsPerBar = pixelsPerBeat * numerator;
    return VisualMusicalMeasure(timeSignature, tempo, pixelsPerSubdivision, pixelsPerBeat, pixelsPerBar);
}

VisualMusicalMeasure VisualMusicalMeasure::stored(const TimeSignature& timeSignature, double tempo,
    double pixelsPerSubdivision, double pixelsPerBeat, double pixelsPerBar)
{
    return VisualMusicalMeasure(timeSignature, tempo, pixelsPerSubdivision, pixelsPerBeat, pixelsPerBar);
}

} // namespace QRVKTime
