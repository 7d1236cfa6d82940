#pragma once

#include "QRVKTime/TimeSignature.hpp"

#include <cstdint>
#include <string>

namespace QRVKTime {

// Bar, beat and subdivision (a quarter of a beat) of a position in seconds at a tempo; all 1-based.
class MusicalMeasure {
public:
    // The measure of `time` seconds at 120 beats per minute in 4/4.
    explicit MusicalMeasure(double time);

    // Beats per minute; writing it recomputes barsPerSecond with the current signature.
    double tempo() const { return m_tempo; }
    void setTempo(double tempo);
    // Writing the signature changes nothing else: barsPerSecond follows at the next tempo write.
    const TimeSignature& timeSignature() const { return m_timeSignature; }
    void setTimeSignature(const TimeSignature& signature) { m_timeSignature = signature; }

    double barsPerSecond() const { return m_barsPerSecond; }
    double beatsInSecond() const { return m_tempo / 60; }
    std::int64_t bar() const { return m_bar; }
    std::int64_t beat() const { return m_beat; }
    std::int64_t subdivision() const { return m_subdivision; }
    double fractionalBar() const { return m_fractionalBar; }
    double fractionalBeat() const { return m_fractionalBeat; }

    // Moves to `time` seconds. A negative time, or one that gives no finite position (not a number,
    // infinite), sets the position to 0 0 0; numbers beyond 64 bits stop at the largest one.
    void updateFrom(double time);

    // "bar beat subdivision", e.g. "2 2 3".
    std::string stringValue() const;

private:
    double m_tempo = 120;
    TimeSignature m_timeSignature = TimeSignature::_4_4();
    double m_barsPerSecond = 0.5;
    std::int64_t m_bar = 1;
    std::int64_t m_beat = 1;
    std::int64_t m_subdivision = 1;
    double m_fractionalBar = 0;
    double m_fractionalBeat = 0;
};

} // namespace QRVKTime
