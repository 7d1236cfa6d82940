#pragma once

#include "MUVTime/Definitions/SnapTypes.hpp"

#include "MUVUtils/PropertyWrappers/ZeroNilDouble.hpp"
#include "QRVKTime/VisualMusicalTime.hpp"

#include <optional>
#include <string>

namespace platform {
class Encoder;
class Decoder;
} // namespace platform

namespace MUVTime {

// Ties a timeline's natural tempo to a playback rate and keeps the visual scale's tempo in step.
// The internal tempo is the natural one; a virtual tempo overrides it; the master tempo takes part
// in the rate when useMasterTempo is set. Tempos change only through the update operations.
class TimelineTempo {
public:
    static constexpr double defaultBpm = 120;
    static constexpr QRVKTime::VisualMusicalTime::TempoRange tempoRange { 1, 1024 };

    TimelineTempo();

    const QRVKTime::VisualMusicalTime& visualTime() const { return m_visualTime; }
    bool allowsTempoChange() const { return m_allowsTempoChange; }
    void setAllowsTempoChange(bool allows) { m_allowsTempoChange = allows; }
    bool lockNaturalTempo() const { return m_lockNaturalTempo; }
    // Also points the visual tempo at the internal tempo (when locking, or without a virtual tempo)
    // or at the virtual one; the stored rate is kept.
    void setLockNaturalTempo(bool lock);
    std::optional<double> internalTempo() const { return m_internalTempo.wrappedValue(); }
    std::optional<double> virtualTempo() const { return m_virtualTempo.wrappedValue(); }
    double masterTempo() const { return m_masterTempo; }
    bool useMasterTempo() const { return m_useMasterTempo; }

    // 1 while the natural tempo is locked, else the stored rate; ratio is its inverse.
    double rate() const;
    double ratio() const;
    double pixelsPerSecond() const { return m_visualTime.pixelsPerSecond(); }
    bool tempoIsSet() const;
    // 1 without a visual measure.
    double snapDivision(RulerSnapType type) const;
    // (virtual, else master) / internal, or 1 without an internal tempo; changes nothing.
    double calcuateRate() const;

    // Ignores values that are not finite and above 0.
    void update(double pixelsPerSecond);
    // 0 and −0 are kept as nothing.
    void updateInternalTempo(std::optional<double> tempo);
    void updateVirtualTempo(std::optional<double> tempo);
    // Only a master tempo above 0 is taken.
    void update(double masterTempo, bool useMasterTempo);

    // Equal visual times, derived rates and internal tempos; the rest is not compared.
    bool operator==(const TimelineTempo& other) const;
    std::string description() const;

    // Eight required keys; decoding takes every value as stored, nothing recomputed.
    void encode(platform::Encoder& encoder) const;
    static TimelineTempo decode(const platform::Decoder& decoder);

private:
    void recompute();
    void updateVisualTempo();

    QRVKTime::VisualMusicalTime m_visualTime;
    bool m_allowsTempoChange = true;
    bool m_lockNaturalTempo = false;
    MUVUtils::ZeroNilDouble m_internalTempo;
    MUVUtils::ZeroNilDouble m_virtualTempo;
    double m_masterTempo = defaultBpm;
    bool m_useMasterTempo = false;
    double m_rate = 1;
};

} // namespace MUVTime
