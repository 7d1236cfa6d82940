/*
 * Names the play states, and compares and prints transport events. Equality and text look only at
 * the field that matters for each kind, so the filler values stored for the other kinds never make
 * two events differ.
 */
#include "QRVKTime/Utilities/Timers/Transport/TransportTimerEvent.hpp"

#include "QRVKUtils/Logging/Log.hpp"

namespace QRVKTime {

bool isPlaying(TransportTimerPlayState state)
{
    return state == TransportTimerPlayState::start || state == TransportTimerPlayState::resume;
}

const char* description(TransportTimerPlayState state)
{
    switch (state) {
    case TransportTimerPlayState::start:
        return "start";
    case TransportTimerPlayState::stop:
        return "stop";
    case TransportTimerPlayState::pause:
        return "pause";
    case TransportTimerPlayState::resume:
        return "resume";
    }
    // This line is reached only for a value outside the enumerators, such as one cast from an
    // integer, and it falls back to "stop".
    return "stop";
}

bool TransportTimerEvent::operator==(const TransportTimerEvent& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::state:
        return m_playState == other.m_playState;
    case Kind::time:
        // This is an exact double comparison: times of 1.0 and 1.0000001 differ, and two NaN times
        // are unequal.
        return m_seconds == other.m_seconds;
    case Kind::complete:
        return true;
    }
    return false;
}

std::string TransportTimerEvent::description() const
{
    switch (m_kind) {
    case Kind::state:
        return std::string("state(") + QRVKTime::description(m_playState) + ")";
    case Kind::time:
        return "time(" + QRVKUtils::Log::detail::describeDouble(m_seconds) + ")";
    case Kind::complete:
        return "complete";
    }
    return "complete";
}

std::ostream& operator<<(std::ostream& stream, const TransportTimerEvent& event)
{
    return stream << event.description();
}

} // namespace QRVKTime
