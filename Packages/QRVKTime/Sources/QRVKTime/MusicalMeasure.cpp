/*
 * Turns a time in seconds into a 1-based bar, beat and subdivision, with four subdivisions to a
 * beat. setTempo caches bars per second from the tempo and the time signature's numerator.
 * updateFrom reads that cache, so a new tempo takes effect only on the next update. stringValue
 * prints the three positions separated by spaces.
 */
#include "QRVKTime/MusicalMeasure.hpp"

#include <cmath>
#include <limits>

namespace QRVKTime {

namespace {

    // trunc(value) + 1, kept inside 64 bits: a converted double beyond the range would be undefined.
    std::int64_t truncatedPlusOne(double value)
    {
        constexpr double limit = 9223372036854774784.0; // the largest double below 2^63
        if (value >= limit)
            return std::numeric_limits<std::int64_t>::max();
        if (value <= -limit)
            return std::numeric_limits<std::int64_t>::min() + 1;
        return static_cast<std::int64_t>(std::trunc(value)) + 1;
    }

    double fractionalPart(double value)
    {
        return value - std::trunc(value);
    }

} // namespace

MusicalMeasure::MusicalMeasure(double time)
{
    updateFrom(time);
}

void MusicalMeasure::setTempo(double tempo)
{
    m_tempo = tempo;
    // At 120 beats a minute in a bar of four beats, 120 / 60 / 4 gives 0.5 bars a second.
    m_barsPerSecond = tempo / 60 / static_cast<double>(m_timeSignature.numerator());
}

void MusicalMeasure::updateFrom(double time)
{
    // At 0.5 bars a second and 3.3 s, this gives 1.65, so bar 2. The fractional beat is 0.65 × 4 =
    // 2.6, so beat 3. The subdivision is trunc(0.6 × 4) + 1 = 3, which prints as "2 3 3".
    double fractionalBar = m_barsPerSecond * time;
    // The negated comparison also catches NaN times; a negative or NaN time, or a non-finite
    // product, resets every position to zero.
    if (!(time >= 0) || !std::isfinite(fractionalBar)) {
        m_bar = m_beat = m_subdivision = 0;
        m_fractionalBar = m_fractionalBeat = 0;
        return;
    }
    m_fractionalBar = fractionalBar;
    m_bar = truncatedPlusOne(fractionalBar);
    m_fractionalBeat = fractionalPart(fractionalBar) * static_cast<double>(m_timeSignature.numerator());
    m_beat = truncatedPlusOne(m_fractionalBeat);
    m_subdivision = truncatedPlusOne(fractionalPart(m_fractionalBeat) * 4);
}

std::string MusicalMeasure::stringValue() const
{
    return std::to_string(m_bar) + " " + std::to_string(m_beat) + " " + std::to_string(m_subdivision);
}

} // namespace QRVKTime
