#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace platform {

// A moment in audio time: a host time (ticks of the host clock), a sample time at a sample rate,
// or both, each with its own validity. Immutable, compared by value.
class AudioTime {
public:
    // A time with neither part valid.
    AudioTime() = default;
    static AudioTime withHostTime(std::uint64_t hostTime);
    static AudioTime withSampleTime(std::int64_t sampleTime, double sampleRate);
    static AudioTime withHostTime(std::uint64_t hostTime, std::int64_t sampleTime, double sampleRate);

    bool isHostTimeValid() const { return m_hostTimeValid; }
    bool isSampleTimeValid() const { return m_sampleTimeValid; }
    std::uint64_t hostTime() const { return m_hostTime; }
    std::int64_t sampleTime() const { return m_sampleTime; }
    double sampleRate() const { return m_sampleRate; }

    // Host ticks to seconds and back on the host clock's timebase; seconds outside the tick
    // range saturate.
    static double secondsForHostTime(std::uint64_t hostTime);
    static std::uint64_t hostTimeForSeconds(double seconds);

    std::string description() const;
    bool operator==(const AudioTime&) const = default;

private:
    std::uint64_t m_hostTime = 0;
    std::int64_t m_sampleTime = 0;
    double m_sampleRate = 0;
    bool m_hostTimeValid = false;
    bool m_sampleTimeValid = false;
};

std::ostream& operator<<(std::ostream& stream, const AudioTime& time);

} // namespace platform
