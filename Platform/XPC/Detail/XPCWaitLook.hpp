#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace platform::detail {

// Whether the processors a thread runs on had other work lately: it may run on more than one, and since
// the last reading it waited for a processor less than an eighth of the time. Where they had, a thread
// that looks for an answer instead of sleeping holds a processor the peer or others wait for, and the
// kernel then makes it wait the longer for one when it wakes. One for each thread: the readings are the
// thread's own.
class XPCProcessorWatch {
public:
    using Clock = std::chrono::steady_clock;
    struct Reading {
        int processors = 1; // that the thread may run on
        std::optional<std::chrono::nanoseconds> waited; // for a processor, in all; none where not known
    };
    // A reading costs a few system calls: taken again after this many questions.
    static constexpr int questionsAReading = 16;
    // Waited for a processor this share of the time or more since the last reading: busy.
    static constexpr int busyShareDenominator = 8;

    explicit XPCProcessorWatch(std::function<Reading()> read = readThisThread);
    // Whether the processors seem free at `now`. Never before two readings, nor without them.
    bool seemFree(Clock::time_point now);
    // The calling thread's processors and its time waited for one (ProcessInfo).
    static Reading readThisThread();

private:
    std::function<Reading()> m_read;
    int m_questionsLeft = 0;
    bool m_free = false;
    std::optional<std::chrono::nanoseconds> m_lastWaited;
    Clock::time_point m_lastReading;
};

// Whether a thread that waits on a channel for an answer looks for it a while before it sleeps: a peer
// that answered the last wait at once, a moment ago, is still awake and likely to again, and waking a
// processor that went idle costs more than the answer takes. It looks only where the processors seem
// free, so that the peer can answer meanwhile on another. Looking in vain means the peer waits for a
// processor too, which looking takes from it: after each such look in a row, twice as many chances to
// look are let pass. One for each channel, used by the thread that claimed it.
class XPCWaitLook {
public:
    using Clock = std::chrono::steady_clock;
    // How long a look lasts at most, and what counts as an answer at once.
    static constexpr std::chrono::microseconds lookFor { 50 };
    // How long after such an answer the peer still counts as awake.
    static constexpr std::chrono::milliseconds peerAwakeFor { 1 };
    // Looks in vain in a row counted: at most 2^6 - 1 chances are let pass.
    static constexpr int mostLooksInVainCounted = 6;

    // `processorsSeemFree` is asked only when the rest would look; by default the calling thread's
    // XPCProcessorWatch.
    explicit XPCWaitLook(std::function<bool(Clock::time_point now)> processorsSeemFree = thisThreadsProcessorsSeemFree);

    // For a wait that starts at `start` and has something to wait for: until when it looks (never past
    // `deadline`), `start` when it does not.
    Clock::time_point lookUntil(Clock::time_point start, Clock::time_point deadline);
    // After that wait: when it ended, and whether it was answered by then.
    void waited(Clock::time_point start, Clock::time_point end, bool answered);

    static bool thisThreadsProcessorsSeemFree(Clock::time_point now);

private:
    std::function<bool(Clock::time_point)> m_processorsSeemFree;
    bool m_looked = false;
    bool m_lastWaitQuick = false;
    int m_looksInVain = 0;
    int m_looksToLetPass = 0;
    Clock::time_point m_lastWaitEnd;
};

} // namespace platform::detail
