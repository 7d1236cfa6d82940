#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace QRVKTime {

enum class TransportTimerPlayState : std::uint8_t { start, stop, pause, resume };

// True for start and resume.
bool isPlaying(TransportTimerPlayState state);
const char* description(TransportTimerPlayState state);

// What a transport clock tells its owner: a change of play state, the position at a tick, or the
// end (never sent by the clocks themselves).
class TransportTimerEvent {
public:
    enum class Kind : std::uint8_t { state, time, complete };

    static TransportTimerEvent state(TransportTimerPlayState playState) { return { Kind::state, playState, 0 }; }
    static TransportTimerEvent time(double seconds) { return { Kind::time, TransportTimerPlayState::stop, seconds }; }
    static TransportTimerEvent complete() { return { Kind::complete, TransportTimerPlayState::stop, 0 }; }

    Kind kind() const { return m_kind; }
    // Meaningful for `state` events.
    TransportTimerPlayState playState() const { return m_playState; }
    // Meaningful for `time` events.
    double seconds() const { return m_seconds; }

    bool operator==(const TransportTimerEvent& other) const;
    std::string description() const;

private:
    TransportTimerEvent(Kind kind, TransportTimerPlayState playState, double seconds)
        : m_kind(kind)
        , m_playState(playState)
        , m_seconds(seconds)
    {
    }

    Kind m_kind;
    TransportTimerPlayState m_playState;
    double m_seconds;
};

std::ostream& operator<<(std::ostream& stream, const TransportTimerEvent& event);

} // namespace QRVKTime
