#include "Platform/Dispatch/PacedLog.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

#include <map>
#include <mutex>
#include <new>
#include <optional>

namespace platform {

struct PacedLog::Waiting {
    std::mutex mutex;
    // Each log once, from its first wait until it goes.
    std::map<const State*, std::weak_ptr<State>> logs;
};

struct PacedLog::State {
    State(Writer writer, LogThrottle::Duration interval)
        : writer(std::move(writer))
        , throttle(interval)
    {
    }
    ~State()
    {
        if (!listed)
            return;
        auto& waiting = PacedLog::waiting();
        std::lock_guard lock(waiting.mutex);
        waiting.logs.erase(this);
    }
    const Writer writer;
    bool listed = false; // among the waiting; under the mutex below
    std::mutex mutex;
    LogThrottle throttle;
    bool waking = false;
};

PacedLog::PacedLog(Writer writer, LogThrottle::Duration interval)
    : m_state(std::make_shared<State>(std::move(writer), interval))
{
}

std::vector<PacedLog> PacedLog::several(std::size_t count, Writer writer)
{
    std::vector<PacedLog> logs;
    logs.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        logs.emplace_back(writer);
    return logs;
}

PacedLog::~PacedLog()
{
    if (m_state)
        flush();
}

PacedLog::Waiting& PacedLog::waiting()
{
    static NeverDestroyed<Waiting> instance;
    static const bool told = [] {
        onFinishBackgroundWork([] {
            std::vector<std::shared_ptr<State>> logs;
            {
                std::lock_guard lock(waiting().mutex);
                for (auto& [key, log] : waiting().logs) {
                    if (auto state = log.lock())
                        logs.push_back(std::move(state));
                }
            }
            for (auto& state : logs)
                writeHeldBack(*state);
        });
        return true;
    }();
    (void)told;
    return *instance;
}

void PacedLog::writeHeldBack(State& state)
{
    std::optional<std::string> line;
    const auto pacing = LogPacing::current();
    {
        std::lock_guard lock(state.mutex);
        line = state.throttle.takeHeldBack(pacing->now());
    }
    if (line)
        writeAsMemoryAllows(state, *line);
}

void PacedLog::writeAsMemoryAllows(State& state, const std::string& line) noexcept
{
    // A line is not worth its caller's work, nor a flush at an end that may not throw: short of memory
    // to write it (the log's formatting, the journal's fields), it is left out.
    try {
        state.writer(line);
    } catch (const std::bad_alloc&) {
    }
}

void PacedLog::write(std::string line)
{
    std::optional<std::string> now;
    std::optional<LogThrottle::Duration> wake;
    bool list = false;
    const auto pacing = LogPacing::current();
    {
        std::lock_guard lock(m_state->mutex);
        const auto time = pacing->now();
        now = m_state->throttle.admit(std::move(line), time);
        if (!now && !m_state->waking) {
            m_state->waking = true;
            wake = m_state->throttle.heldBackDueIn(time);
            list = !std::exchange(m_state->listed, true);
        }
    }
    if (list) {
        auto& waiting = PacedLog::waiting();
        std::lock_guard lock(waiting.mutex);
        waiting.logs.emplace(m_state.get(), m_state);
    }
    if (now)
        writeAsMemoryAllows(*m_state, *now);
    if (wake)
        wakeLater(m_state, *wake);
}

void PacedLog::flush()
{
    writeHeldBack(*m_state);
}

void PacedLog::wakeLater(const std::shared_ptr<State>& state, LogThrottle::Duration delay)
{
    // The wake-up runs on a deadline thread, with no caller to tell: the held-back line is made and
    // written only as memory allows, as a first line is. Short of memory, the count stays held back (or,
    // once its line was made, goes with it), and the next line held back asks for a wake-up again.
    try {
        LogPacing::current()->after(delay, [weak = std::weak_ptr<State>(state)] {
            auto state = weak.lock();
            if (!state)
                return;
            std::optional<LogThrottle::Duration> again;
            try {
                std::optional<std::string> line;
                const auto pacing = LogPacing::current();
                {
                    std::lock_guard lock(state->mutex);
                    const auto time = pacing->now();
                    auto due = state->throttle.heldBackDueIn(time);
                    if (due && *due > LogThrottle::Duration::zero())
                        again = due; // a line written meanwhile took the held-back count, and more came since
                    state->waking = again.has_value();
                    if (due && !again)
                        line = state->throttle.takeHeldBack(time);
                }
                if (line)
                    writeAsMemoryAllows(*state, *line);
            } catch (const std::bad_alloc&) {
            }
            if (again)
                wakeLater(state, *again);
        });
    } catch (const std::bad_alloc&) {
        std::lock_guard lock(state->mutex);
        state->waking = false;
    }
}

} // namespace platform
