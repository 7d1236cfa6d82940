#pragma once

#include "QRVKTime/TimeSignature.hpp"

namespace platform {
class Encoder;
class Decoder;
} // namespace platform

namespace QRVKTime {

// The widths in pixels of one subdivision, one beat and one bar at a horizontal scale.
class VisualMusicalMeasure {
public:
    // Throws "tempo must be greater than zero" unless tempo > 0. The subdivision is the pixels of
    // one beat divided by the numerator, and a beat four subdivisions.
    static VisualMusicalMeasure make(double pixelsPerSecond, double tempo, const TimeSignature& timeSignature);
    // The same widths without the tempo check; callers have checked it.
    static VisualMusicalMeasure derived(double pixelsPerSecond, double tempo, const TimeSignature& timeSignature);
    // Takes stored values as they are (values read back from storage).
    static VisualMusicalMeasure stored(const TimeSignature& timeSignature, double tempo, double pixelsPerSubdivision,
        double pixelsPerBeat, double pixelsPerBar);

    const TimeSignature& timeSignature() const { return m_timeSignature; }
    double tempo() const { return m_tempo; }
    double pixelsPerSubdivision() const { return m_pixelsPerSubdivision; }
    double pixelsPerBeat() const { return m_pixelsPerBeat; }
    double pixelsPerBar() const { return m_pixelsPerBar; }

    bool operator==(const VisualMusicalMeasure&) const = default;

    // Keyed coding: the signature as a nested object, then the numbers; stored values are taken as
    // they are, nothing derived again.
    void encode(platform::Encoder& encoder) const;
    static VisualMusicalMeasure decode(const platform::Decoder& decoder);

private:
    VisualMusicalMeasure(const TimeSignature& timeSignature, double tempo, double pixelsPerSubdivision,
        double pixelsPerBeat, double pixelsPerBar);

    TimeSignature m_timeSignature;
    double m_tempo;
    double m_pixelsPerSubdivision;
    double m_pixelsPerBeat;
    double m_pixelsPerBar;
};

} // namespace QRVKTime
