/*
 * Holds a loop's start, end and preroll. update re-derives the preroll start and duration after
 * each setter and after the two-value constructor.
 */
#include "MUVTime/Definitions/TimelineLoop.hpp"

#include "Platform/Foundation/DoubleDescription.hpp"

#include <cmath>

namespace MUVTime {

TimelineLoop::TimelineLoop(double start, double end)
    : m_start(start)
    , m_end(end)
{
    update();
}

void TimelineLoop::setStart(double start)
{
    m_start = start;
    update();
}

void TimelineLoop::setEnd(double end)
{
    m_end = end;
    update();
}

void TimelineLoop::setPreroll(double preroll)
{
    m_preroll = preroll;
    update();
}

void TimelineLoop::update()
{
    m_prerollStart = m_start - m_preroll;
    // 2 to 6 with preroll 1 gives preroll start 1 and duration 5.
    m_duration = m_end - m_prerollStart;
}

bool TimelineLoop::contains(double startTime, double duration) const
{
    // The loop end is exclusive and its start inclusive: on 2 to 6, a span from 6 misses and one
    // ending at 2 hits.
    return m_end > startTime && m_start <= startTime + duration;
}

std::string TimelineLoop::description() const
{
    return "TimelineLoop(start: " + platform::doubleDescription(m_start) + ", end: "
        + platform::doubleDescription(m_end) + ", duration: " + platform::doubleDescription(m_duration) + ")";
}

std::string TimelineLoop::editDescription() const
{
    // end equals duration exactly when the preroll start is 0. trunc cuts toward zero, so 3.99
    // shows 3.9.
    if (m_start <= 0 || m_end == m_duration)
        return "";
    auto cut = [](double value) { return std::trunc(value * 10) / 10; };
    // Built from a string, not a literal prepended to one: GCC 12 warns falsely (-Wrestrict) on the latter.
    return std::string("(") + platform::doubleDescription(cut(m_start)) + " to "
        + platform::doubleDescription(cut(m_end)) + ")";
}

} // namespace MUVTime
