#include "QRVKTime/TimeFormatter.hpp"

namespace QRVKTime {

TimeFormatter::TimeFormatter(TimeDomain primaryDomain)
    : m_primaryDomain(primaryDomain)
{
}

double TimeFormatter::startSeconds() const
{
    return m_timecode.startTimecode() ? m_timecode.startTimecode()->realTimeValue() : 0.0;
}

void TimeFormatter::updateElapsedTime(double elapsedTime)
{
    m_timecode.updateMasterTimecode(startSeconds() + elapsedTime, false);
    m_realTime.m_masterSeconds = elapsedTime;
}

void TimeFormatter::updatePosition(const Timecode& position)
{
    m_timecode.m_masterTimecode = m_timecode.formNewTimecodeConvertingFrom(position, Validation::clamping);
    m_timecode.clampMasterToStart();
    m_realTime.m_masterSeconds = m_timecode.masterTimecode().realTimeValue() - startSeconds();
}

void TimeFormatter::updatePosition(double seconds)
{
    m_timecode.updateMasterTimecode(seconds, true);
    m_realTime.m_masterSeconds = m_timecode.masterTimecode().realTimeValue() - startSeconds();
}

void TimeFormatter::updateStart(std::optional<double> seconds)
{
    if (!seconds) {
        m_timecode.m_startTimecode.reset();
        return;
    }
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
    if (timecode::stringValue(rate) == timecode::stringValue(m_timecode.frameRate()))
        return;
    m_timecode.updateFrameRate(rate, preservingValuesIfPossible, true);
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
        return m_timecode.formNewTimecodeWrappingRealTimeSeconds(seconds).stringValue();
    case TimeDomain::musical:
        break;
    }
    return {};
}

} // namespace QRVKTime
