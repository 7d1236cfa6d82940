#pragma once

#include "Platform/Dispatch/LogThrottle.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A log line that someone outside can cause at will, written through a LogThrottle: about one an
// interval, each saying how many occurrences it speaks for. What is held back is written once the
// interval has passed (LogPacing's timer), or at flush() (the end of what causes them: a connection's, say), so that
// the end of a flood is counted too. Any thread.
class PacedLog {
public:
    // Writes a line. It must hold nothing of the owner but where the line goes (a log of its own, say):
    // a timer may run it after the owner is gone, on another thread.
    using Writer = std::function<void(const std::string& line)>;

    explicit PacedLog(Writer writer, LogThrottle::Duration interval = std::chrono::seconds(1));
    // Writes what is held back.
    ~PacedLog();
    PacedLog(PacedLog&&) = default;
    PacedLog& operator=(PacedLog&&) = delete;

    // `count` logs of one writer, for the kinds of line of one owner.
    static std::vector<PacedLog> several(std::size_t count, Writer writer);

    // A line whose writer runs out of memory is left out rather than its want thrown to the caller.
    void write(std::string line);
    // Writes what is held back now.
    void flush();

private:
    struct State;
    struct Waiting;
    // The logs whose timer waits, for the finish to write what they hold back: its queue skips then.
    static Waiting& waiting();
    static void writeHeldBack(State& state);
    static void writeAsMemoryAllows(State& state, const std::string& line) noexcept;
    static void wakeLater(const std::shared_ptr<State>& state, LogThrottle::Duration delay);
    std::shared_ptr<State> m_state;
};

} // namespace platform
