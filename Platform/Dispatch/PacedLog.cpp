#include "Platform/Dispatch/PacedLog.hpp"

#include <mutex>
#include <optional>

namespace platform {

struct PacedLog::State {
    State(Writer writer, LogThrottle::Duration interval)
        : writer(writer)
        , throttle(interval)
    {
    }
    const Writer writer;
    std::mutex mutex;
    LogThrottle throttle;
    bool waking = false;
};

PacedLog::PacedLog(Writer writer, LogThrottle::Duration interval)
    : m_state(std::make_shared<State>(writer, interval))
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

void PacedLog::write(std::string line)
{
    std::optional<std::string> now;
    std::optional<LogThrottle::Duration> wake;
    const auto pacing = LogPacing::current();
    {
        std::lock_guard lock(m_state->mutex);
        const auto time = pacing->now();
        now = m_state->throttle.admit(std::move(line), time);
        if (!now && !m_state->waking) {
            m_state->waking = true;
            wake = m_state->throttle.heldBackDueIn(time);
        }
    }
    if (now)
        m_state->writer(*now);
    if (wake)
        wakeLater(m_state, *wake);
}

void PacedLog::flush()
{
    std::optional<std::string> line;
    const auto pacing = LogPacing::current();
    {
        std::lock_guard lock(m_state->mutex);
        line = m_state->throttle.takeHeldBack(pacing->now());
    }
    if (line)
        m_state->writer(*line);
}

void PacedLog::wakeLater(const std::shared_ptr<State>& state, LogThrottle::Duration delay)
{
    LogPacing::current()->after(delay, [weak = std::weak_ptr<State>(state)] {
        auto state = weak.lock();
        if (!state)
            return;
        std::optional<std::string> line;
        std::optional<LogThrottle::Duration> again;
        const auto pacing = LogPacing::current();
        {
            std::lock_guard lock(state->mutex);
            const auto time = pacing->now();
            auto due = state->throttle.heldBackDueIn(time);
            if (due && *due > LogThrottle::Duration::zero())
                again = due; // a line written meanwhile took the held-back count, and more came since
            else if (due)
                line = state->throttle.takeHeldBack(time);
            state->waking = again.has_value();
        }
        if (line)
            state->writer(*line);
        if (again)
            wakeLater(state, *again);
    });
}

} // namespace platform
