#pragma once

#include "QRVKTime/SignedTimecode.hpp"

#include <optional>
#include <string_view>

namespace QRVKTime {

class TimeFormatter;

using timecode::Validation;

// The timecode half of the time formatter: one timeline's timecode settings, its current position
// (`masterTimecode`), an optional start, and three speed factors derived from the frame rate.
// Every timecode it makes is in its own settings; the clamping operations keep the master from
// lying before the start.
class TimecodeDomain {
public:
    // Settings of the default frame rate; the master at zero, no start.
    explicit TimecodeDomain(bool showSubFrames);

    // The rate new domains start with; 24 until set. Safe to read and set from any thread.
    static FrameRate defaultFrameRate();
    static void setDefaultFrameRate(FrameRate rate);

    bool showSubFrames() const { return m_showSubFrames; }
    void setShowSubFrames(bool show) { m_showSubFrames = show; }
    const timecode::Properties& properties() const { return m_properties; }
    FrameRate frameRate() const { return m_properties.frameRate; }
    // Real seconds per timecode second (1.001 at 29.97).
    double timecodeSecond() const { return m_timecodeSecond; }
    double frameRateMultiplier() const { return m_frameRateMultiplier; }
    double timeAdvanceMultiplier() const { return m_timeAdvanceMultiplier; }
    const Timecode& masterTimecode() const { return m_masterTimecode; }
    const std::optional<Timecode>& startTimecode() const { return m_startTimecode; }

    // Recomputes the three factors from the frame rate.
    void updateProperties();

    // Zero.
    Timecode formNewTimecode() const;
    Timecode formNewTimecode(const Components& components, Validation rule) const;
    // Reads a timecode text strictly; throws timecode::TimecodeError for text that is no valid timecode.
    Timecode formNewTimecode(std::string_view text) const;
    Timecode formNewTimecodeWrappingRealTimeSeconds(double seconds) const;
    // Same settings: the label, by `rule`. Other settings: the same real time, wrapping.
    Timecode formNewTimecodeConvertingFrom(const Timecode& timecode, Validation rule) const;
    // The same label when it is valid in these settings, otherwise as formNewTimecodeConvertingFrom.
    Timecode formNewTimecodePreservingValuesFrom(const Timecode& timecode, Validation rule) const;
    // |seconds| (after the start when `offsetFromStart` and there is one) as a wrapped timecode,
    // with the sign of the sum.
    SignedTimecode formNewSignedTimecode(double seconds, bool offsetFromStart) const;

    // Moves the master to a real time (0 for negative times). With `clampToStart`, a master before
    // the start goes to the start and the result is false.
    bool updateMasterTimecode(double realTimeSeconds, bool clampToStart);
    // Changes the frame rate and converts the start (keeping its label when `preservingValues` and
    // it is valid at the new rate). Does nothing for the rate it has. The master is not converted.
    void updateFrameRate(FrameRate rate, bool preservingValues, bool clampToStart);
    // Stores the start converted into these settings; false when the master was moved up to it.
    bool convertStartTimecode(const std::optional<Timecode>& timecode, bool clampToStart);

private:
    friend class TimeFormatter;
    // Moves the master up to the start when it lies before it; false when it did.
    bool clampMasterToStart();

    bool m_showSubFrames;
    timecode::Properties m_properties;
    double m_timecodeSecond = 1.0;
    double m_frameRateMultiplier = 1.0;
    double m_timeAdvanceMultiplier = 1.0;
    Timecode m_masterTimecode;
    std::optional<Timecode> m_startTimecode;
};

} // namespace QRVKTime
