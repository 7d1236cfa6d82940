#pragma once

#include "QRVKTime/TimeSignature.hpp"
#include "QRVKTime/VisualMusicalMeasure.hpp"

#include <optional>

namespace platform {
class Encoder;
class Decoder;
} // namespace platform

namespace QRVKTime {

// The timeline scale shared by the timeline views: pixels per second, an optional tempo and an
// optional time signature, with the pixel measure derived whenever tempo and signature are both set.
class VisualMusicalTime {
public:
    struct TempoRange {
        double lowerBound;
        double upperBound;
    };
    static constexpr TempoRange tempoRange { 1, 1024 };
    // For callers; nothing here applies it.
    static constexpr double defaultTempo = 120;

    // Pixels per second that are not finite and above 0 give 30; a tempo is clamped into tempoRange.
    explicit VisualMusicalTime(double pixelsPerSecond, std::optional<double> tempo = std::nullopt,
        std::optional<TimeSignature> timeSignature = std::nullopt);

    // Takes stored values as they are: nothing is checked, clamped or derived again.
    static VisualMusicalTime stored(double pixelsPerSecond, std::optional<double> tempo,
        std::optional<TimeSignature> timeSignature, std::optional<VisualMusicalMeasure> visualMeasure);

    double pixelsPerSecond() const { return m_pixelsPerSecond; }
    // Ignores values that are not finite and above 0.
    void setPixelsPerSecond(double pixelsPerSecond);

    std::optional<double> tempo() const { return m_tempo; }
    // Clamped into tempoRange; absent clears it.
    void setTempo(std::optional<double> tempo);

    const std::optional<TimeSignature>& timeSignature() const { return m_timeSignature; }
    void setTimeSignature(std::optional<TimeSignature> timeSignature);

    const std::optional<VisualMusicalMeasure>& visualMeasure() const { return m_visualMeasure; }

    // Pixels per second, tempo and signature; the derived measure is not compared.
    bool operator==(const VisualMusicalTime& other) const;

    // Keyed coding: "_pixelsPerSecond" always, "_tempo", "timeSignature" and "visualMeasure" only
    // when present. Decoding takes the stored values unchecked.
    void encode(platform::Encoder& encoder) const;
    static VisualMusicalTime decode(const platform::Decoder& decoder);

private:
    VisualMusicalTime() = default;
    static double clampedTempo(double tempo);
    void deriveVisualMeasure();

    double m_pixelsPerSecond = 30;
    std::optional<double> m_tempo;
    std::optional<TimeSignature> m_timeSignature;
    std::optional<VisualMusicalMeasure> m_visualMeasure;
};

} // namespace QRVKTime
