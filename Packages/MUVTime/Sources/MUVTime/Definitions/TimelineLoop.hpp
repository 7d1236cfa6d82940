#pragma once

#include <string>

namespace MUVTime {

// A loop range in seconds with a preroll before its start. The preroll start and the duration
// (which includes the preroll) follow every change of start, end or preroll.
class TimelineLoop {
public:
    TimelineLoop() = default;
    TimelineLoop(double start, double end);

    double start() const { return m_start; }
    void setStart(double start);
    double end() const { return m_end; }
    void setEnd(double end);
    double preroll() const { return m_preroll; }
    void setPreroll(double preroll);
    double duration() const { return m_duration; }
    double prerollStart() const { return m_prerollStart; }

    // Whether the span overlaps the loop: end > startTime and start ≤ startTime + duration.
    bool contains(double startTime, double duration) const;

    std::string description() const;
    // "(<start> to <end>)", each cut to one decimal, or empty for a loop from 0 or whose preroll
    // starts at 0.
    std::string editDescription() const;

    bool operator==(const TimelineLoop&) const = default;

private:
    void update();

    double m_start = 0;
    double m_end = 0;
    double m_preroll = 0;
    double m_duration = 0;
    double m_prerollStart = 0;
};

} // namespace MUVTime
