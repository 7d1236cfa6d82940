/*
 * Keeps the master timecode of a TimecodeDomain and the elapsed seconds of a RealTimeDomain in
 * step. Position updates write the master first and derive the seconds from it. Elapsed-time
 * updates write the seconds as given and rebuild the master from start plus elapsed. Elapsed
 * seconds count from the start timecode when there is one, otherwise from zero.
 */
#include "QRVKTime/TimeFormatter.hpp"

namespace QRVKTime {

namespace {

    // The master's real time minus the start's, worked out on the exact values and rounded once,
    // so 01:00:02:05 after a one-hour start is 2.2 s and not 2.1999999999998.
    double secondsAfter(const Timecode& position, const std::optional<Timecode>& start)
    {
        auto a = position.rationalValue();
        if (!start)
            return static_cast<double>(static_cast<long double>(a.numerator) / a.denominator);
        auto b = start->rationalValue();
        // The two fractions are cross-multiplied in 128-bit integers, so products of 64-bit parts
        // cannot overflow before the single division.
        __int128 numerator = __int128(a.numerator) * b.denominator - __int128(b.numerator) * a.denominator;
        __int128 denominator = __int128(a.denominator) * b.denominator;
        return static_cast<double>(static_cast<long double>(numerator) / static_cast<long double>(denominator));
    }

} // namespace

TimeFormatter::TimeFormatter(TimeDomain primaryDomain)
    : m_primaryDomain(primaryDomain)
{
}

double TimeFormatter::startSeconds() const
{
    // With no start timecode, elapsed time counts from zero.
    return m_timecode.startTimecode() ? m_timecode.startTimecode()->realTimeValue() : 0.0;
}

void TimeFormatter::updateElapsedTime(double elapsedTime)
{
    // The master is rebuilt from start plus elapsed and is not clamped. The seconds are stored
    // exactly as given rather than read back from the frame-quantized master.
    m_timecode.updateMasterTimecode(startSeconds() + elapsedTime, false);
    m_realTime.m_masterSeconds = elapsedTime;
}

void TimeFormatter::updatePosition(const Timecode& position)
{
    // The master is converted into the domain's own properties and clamped to the start. The
    // seconds are then derived from it, so they fall on a frame boundary.
    m_timecode.m_masterTimecode = m_timecode.formNewTimecodeConvertingFrom(position, Validation::clamping);
    m_timecode.clampMasterToStart();
    m_realTime.m_masterSeconds = secondsAfter(m_timecode.masterTimecode(), m_timecode.startTimecode());
}

void TimeFormatter::updatePosition(double seconds)
{
    // The true argument clamps the master to the start before the seconds are derived from it.
    m_timecode.updateMasterTimecode(seconds, true);
    m_realTime.m_masterSeconds = secondsAfter(m_timecode.masterTimecode(), m_timecode.startTimecode());
}

void TimeFormatter::updateStart(std::optional<double> seconds)
{
    if (!seconds) {
        m_timecode.m_startTimecode.reset();
        return;
    }
    // The start is built by wrapping the seconds into a timecode. Only the master is clamped to
    // the new start; the elapsed seconds keep their old value.
    m_timecode.m_startTimecode = m_timecode.formNewTimecodeWrappingRealTimeSeconds(*seconds);
    m_timecode.clampMasterToStart();
}

void TimeFormatter::updateStartTimecode(const std::optional<Timecode>& start)
{
    if (!start) {
        m_timecode.m_startTimecode.reset();
        return;
    }
    m_timecode.m_startTimecode = m_timecode.formNewTimecodeConvertingFrom(*start, Validation::clamping);
    m_timecode.clampMasterToStart();
}

void TimeFormatter::updateFrameRate(FrameRate rate, bool preservingValuesIfPossible)
{
    // Rates are compared by their text form. An unchanged rate returns early, so the master is not
    // rebuilt.
    if (timecode::stringValue(rate) == timecode::stringValue(m_timecode.frameRate()))
        return;
    m_timecode.updateFrameRate(rate, preservingValuesIfPossible, true);
    // The master is rebuilt from the new start plus the old elapsed seconds, so elapsed time
    // survives the change even if the start has moved in real time.
    m_timecode.updateMasterTimecode(startSeconds() + m_realTime.masterSeconds(), false);
}

std::string TimeFormatter::primaryString() const
{
    switch (m_primaryDomain) {
    case TimeDomain::realTime:
        return RealTimeDomain::string(m_realTime.masterSeconds(), RealTimeDomain::HoursFormat::auto_, true);
    case TimeDomain::timecode:
        return m_timecode.masterTimecode().stringValue();
    case TimeDomain::musical:
        // The musical domain has no text here, so an empty string is returned.
        break;
    }
    return {};
}

std::string TimeFormatter::primaryString(double seconds) const
{
    switch (m_primaryDomain) {
    case TimeDomain::realTime:
        return RealTimeDomain::string(seconds, RealTimeDomain::HoursFormat::auto_, false);
    case TimeDomain::timecode:
        // The seconds are wrapped into a timecode as an absolute time, without adding the start.
        return m_timecode.formNewTimecodeWrappingRealTimeSeconds(seconds).stringValue();
    case TimeDomain::musical:
        break;
    }
    return {};
}

} // namespace QRVKTime
