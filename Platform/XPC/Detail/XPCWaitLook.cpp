/*
 * Decides, for each channel, whether a waiting thread looks for an answer a while before it
 * sleeps. XPCProcessorWatch reads the thread's time waited for a processor once every few
 * questions. XPCWaitLook asks it only after a quick, recent answer, and lets ever more chances
 * pass after looks in vain.
 */
#include "Platform/XPC/Detail/XPCWaitLook.hpp"

#include "Platform/Foundation/ProcessInfo.hpp"

#include <algorithm>

namespace platform::detail {

XPCProcessorWatch::XPCProcessorWatch(std::function<Reading()> read)
    : m_read(std::move(read))
{
}

bool XPCProcessorWatch::seemFree(Clock::time_point now)
{
    // The last answer serves questionsAReading questions; with m_questionsLeft starting at 0, the
    // first call reads at once.
    if (m_questionsLeft-- > 0)
        return m_free;
    m_questionsLeft = questionsAReading - 1;
    const auto reading = m_read();
    // Over 2 ms since the last reading, a growth in waited of 0.2 ms gives 1.6 ms, under 2 ms:
    // free; 0.3 ms gives 2.4 ms: busy.
    m_free = reading.processors > 1 && reading.waited && m_lastWaited
        && (*reading.waited - *m_lastWaited) * busyShareDenominator < now - m_lastReading;
    m_lastWaited = reading.waited;
    m_lastReading = now;
    return m_free;
}

XPCProcessorWatch::Reading XPCProcessorWatch::readThisThread()
{
    return { ProcessInfo::processorsThisThreadMayUse(), ProcessInfo::timeThisThreadWaitedForAProcessor() };
}

XPCWaitLook::XPCWaitLook(std::function<bool(Clock::time_point now)> processorsSeemFree)
    : m_processorsSeemFree(std::move(processorsSeemFree))
{
}

bool XPCWaitLook::thisThreadsProcessorsSeemFree(Clock::time_point now)
{
    // One watch for each thread, as its readings are the calling thread's own.
    thread_local XPCProcessorWatch watch;
    return watch.seemFree(now);
}

XPCWaitLook::Clock::time_point XPCWaitLook::lookUntil(Clock::time_point start, Clock::time_point deadline)
{
    m_looked = false;
    if (m_lastWaitQuick && start - m_lastWaitEnd < peerAwakeFor) {
        if (m_looksToLetPass > 0)
            --m_looksToLetPass;
        else
            m_looked = m_processorsSeemFree(start);
    }
    // Clamped, so that a deadline before `start` gives `start` and the look never passes the
    // deadline.
    return m_looked ? std::max(start, std::min(start + lookFor, deadline)) : start;
}

void XPCWaitLook::waited(Clock::time_point start, Clock::time_point end, bool answered)
{
    m_lastWaitEnd = end;
    // An answer within lookFor counts as quick.
    m_lastWaitQuick = answered && end - start <= lookFor;
    if (m_looked && m_lastWaitQuick) {
        m_looksInVain = 0;
    } else if (m_looked) {
        // The third look in vain in a row, say, sets m_looksInVain to 3 and lets 7 chances pass.
        m_looksInVain = std::min(m_looksInVain + 1, mostLooksInVainCounted);
        m_looksToLetPass = (1 << m_looksInVain) - 1;
    }
    m_looked = false;
}

} // namespace platform::detail
