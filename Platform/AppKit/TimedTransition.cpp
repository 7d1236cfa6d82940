#include "Platform/AppKit/TimedTransition.hpp"

#include "Platform/Dispatch/RunLoop.hpp"

namespace platform {

std::unique_ptr<TimedTransition> TimedTransition::start(AnimatableValue from, AnimatableValue to, double duration,
    TimingFunction timing, std::function<void(const AnimatableValue&)> step)
{
    std::unique_ptr<TimedTransition> transition(new TimedTransition());
    transition->m_from = std::move(from);
    transition->m_to = std::move(to);
    transition->m_timing.duration = duration;
    transition->m_timing.timingFunction = timing;
    transition->m_begin = AnimationClock::shared()->now();
    transition->m_step = std::move(step);
    // The timer lives no longer than the transition, which invalidates it when destroyed.
    auto* raw = transition.get();
    transition->m_timer = RunLoopTimer::scheduledTimer(1.0 / 60, true, [raw](RunLoopTimer&) { raw->step(); });
    return transition;
}

TimedTransition::~TimedTransition()
{
    if (m_timer)
        m_timer->invalidate();
}

void TimedTransition::step()
{
    if (m_finished)
        return;
    bool finished = false;
    const auto progress = animationProgress(m_timing, m_begin, AnimationClock::shared()->now(), &finished);
    if (finished) {
        m_finished = true;
        m_timer->invalidate();
    }
    const auto value = finished ? m_to : interpolate(m_from, m_to, progress.value_or(0));
    // The step may destroy this transition (its owner ending or replacing it): nothing of it is
    // touched afterwards.
    auto step = m_step;
    step(value);
}

} // namespace platform
