/*
 * Holds the timecode properties shared by every timecode a domain builds, an optional start
 * timecode and a master timecode, and builds new timecodes in those properties. When the frame
 * rate changes, the start is converted, or its components are kept where they are still valid, and
 * updateProperties re-derives the timing multipliers. The master is kept at or after the start
 * only by the clamping calls. New domains take their rate from a process-wide atomic default.
 */
#include "QRVKTime/TimecodeDomain.hpp"

#include <atomic>
#include <cmath>

namespace QRVKTime {

namespace {

    // Set from settings code while timelines may be making domains on other threads.
    std::atomic<FrameRate> gDefaultFrameRate { FrameRate::_24 };

    // Rates whose text forms are equal count as the same rate.
    bool sameRate(FrameRate lhs, FrameRate rhs)
    {
        return timecode::stringValue(lhs) == timecode::stringValue(rhs);
    }

} // namespace

// m_masterTimecode is built from m_properties, so m_properties must be declared before it for the
// initializers to run in that order.
TimecodeDomain::TimecodeDomain(bool showSubFrames)
    : m_showSubFrames(showSubFrames)
    , m_properties(defaultTimecodeProperties(defaultFrameRate()))
    , m_masterTimecode(m_properties)
{
    updateProperties();
}

FrameRate TimecodeDomain::defaultFrameRate()
{
    // Relaxed ordering is used because only the rate value itself is shared; no other data is
    // ordered with it.
    return gDefaultFrameRate.load(std::memory_order_relaxed);
}

void TimecodeDomain::setDefaultFrameRate(FrameRate rate)
{
    gDefaultFrameRate.store(rate, std::memory_order_relaxed);
}

void TimecodeDomain::updateProperties()
{
    const auto rate = frameRate();
    double oneHour = 0;
    try {
        // If this rate cannot form 1:00:00:00, the error is caught and the multipliers derived
        // earlier are kept.
        oneHour = Timecode::fromComponents({ .hours = 1 }, defaultTimecodeProperties(rate)).realTimeValue();
    } catch (const timecode::TimecodeError&) {
        return;
    }
    // m_timecodeSecond is the real time of one timecode second, divided by 1.001 again for drop
    // rates. Example: if one hour reads 3603.6 s, it is 1.001, which a drop rate then brings to
    // 1.0.
    m_timecodeSecond = oneHour / 3600;
    if (timecode::isDrop(rate))
        m_timecodeSecond /= 1.001;
    if (isFractional(rate)) {
        m_frameRateMultiplier = 1.001;
        // For fractional rates the advance multiplier is 1.001 squared, about 1.002001.
        m_timeAdvanceMultiplier = 1.001 * 1.001;
    } else {
        m_frameRateMultiplier = timeMultiplier(rate);
        m_timeAdvanceMultiplier = timeMultiplier(rate);
    }
}

Timecode TimecodeDomain::formNewTimecode() const
{
    return Timecode(m_properties);
}

Timecode TimecodeDomain::formNewTimecode(const Components& components, Validation rule) const
{
    return Timecode::fromComponents(components, m_properties, rule);
}

Timecode TimecodeDomain::formNewTimecode(std::string_view text) const
{
    return Timecode::fromString(text, m_properties);
}

Timecode TimecodeDomain::formNewTimecodeWrappingRealTimeSeconds(double seconds) const
{
    return Timecode::fromRealTime(seconds, m_properties, Validation::wrapping);
}

Timecode TimecodeDomain::formNewTimecodeConvertingFrom(const Timecode& timecode, Validation rule) const
{
    // With equal properties the components are kept and the rule is applied to them. Otherwise the
    // timecode is converted through real time with wrapping, so the rule is not used in that case.
    if (timecode.properties() == m_properties)
        return Timecode::fromComponents(timecode.components(), m_properties, rule);
    return formNewTimecodeWrappingRealTimeSeconds(timecode.realTimeValue());
}

Timecode TimecodeDomain::formNewTimecodePreservingValuesFrom(const Timecode& timecode, Validation rule) const
{
    try {
        // Tries the same components under the new properties with the default validation.
        // Components that are invalid there throw and fall back to conversion: for example, frame
        // 27 moving from 30 fps to 24 fps.
        return Timecode::fromComponents(timecode.components(), m_properties);
    } catch (const timecode::TimecodeError&) {
        return formNewTimecodeConvertingFrom(timecode, rule);
    }
}

SignedTimecode TimecodeDomain::formNewSignedTimecode(double seconds, bool offsetFromStart) const
{
    double value = seconds;
    // Example: -2.5 s gives a minus sign and the timecode of 2.5 s. With a 10 s start and
    // offsetFromStart it gives plus and the timecode of 7.5 s.
    if (offsetFromStart && m_startTimecode)
        value += m_startTimecode->realTimeValue();
    auto sign = value < 0 ? SignedTimecode::Sign::minus : SignedTimecode::Sign::plus;
    return { formNewTimecodeWrappingRealTimeSeconds(std::fabs(value)), sign };
}

bool TimecodeDomain::clampMasterToStart()
{
    // Returns false only when it moved the master up to the start.
    if (m_startTimecode && m_masterTimecode < *m_startTimecode) {
        m_masterTimecode = *m_startTimecode;
        return false;
    }
    return true;
}

bool TimecodeDomain::updateMasterTimecode(double realTimeSeconds, bool clampToStart)
{
    // "not above 0" also takes not-a-number to 0.
    const double seconds = realTimeSeconds > 0 ? realTimeSeconds : 0;
    // A master already at the domain's rate is reset in place. Otherwise it is rebuilt in the
    // domain's properties.
    if (sameRate(m_masterTimecode.frameRate(), frameRate()))
        m_masterTimecode.setRealTime(seconds, Validation::wrapping);
    else
        m_masterTimecode = formNewTimecodeWrappingRealTimeSeconds(seconds);
    return clampToStart ? clampMasterToStart() : true;
}

void TimecodeDomain::updateFrameRate(FrameRate rate, bool preservingValues, bool clampToStart)
{
    if (sameRate(rate, frameRate()))
        return;
    // The rate is set before the start is converted, so the timecodes built below use the new
    // rate.
    m_properties.frameRate = rate;
    if (m_startTimecode) {
        if (preservingValues) {
            m_startTimecode = formNewTimecodePreservingValuesFrom(
                *m_startTimecode, clampToStart ? Validation::clamping : Validation::wrapping);
            if (clampToStart)
                clampMasterToStart();
        } else {
            // Conversion keeps the start's real time rather than its components, and clamps the
            // master when asked to.
            convertStartTimecode(m_startTimecode, clampToStart);
        }
    }
    // The multipliers are re-derived last, from the rate now stored in the properties.
    updateProperties();
}

bool TimecodeDomain::convertStartTimecode(const std::optional<Timecode>& timecode, bool clampToStart)
{
    // An empty value removes the start, and nothing is clamped.
    if (!timecode) {
        m_startTimecode.reset();
        return true;
    }
    m_startTimecode
        = formNewTimecodeConvertingFrom(*timecode, clampToStart ? Validation::clamping : Validation::wrapping);
    return clampToStart ? clampMasterToStart() : true;
}

} // namespace QRVKTime
