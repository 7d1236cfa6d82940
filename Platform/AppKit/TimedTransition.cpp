#include "Platform/AppKit/TimedTransition.hpp"

namespace platform {

std::unique_ptr<TimedTransition> TimedTransition::start(AnimatableValue from, AnimatableValue to, double duration,
    TimingFunction timing, std::function<void(const AnimatableValue&)> step, const std::shared_ptr<Screen>& screen)
{
    std::unique_ptr<TimedTransition> transition(new TimedTransition());
    transition->m_from = std::move(from);
    transition->m_to = std::move(to);
    transition->m_timing.duration = duration;
    transition->m_timing.timingFunction = timing;
    transition->m_begin = AnimationClock::shared()->now();
    transition->m_step = std::move(step);
    transition->m_clock = &FrameClock::forScreen(screen);
    transition->requestNextFrame();
    return transition;
}

TimedTransition::~TimedTransition() = default;

void TimedTransition::requestNextFrame()
{
    // The request lives no longer than the transition, which takes it back when destroyed.
    m_nextFrame = m_clock->requestFrame([this] { step(); });
}

void TimedTransition::step()
{
    if (m_finished)
        return;
    bool finished = false;
    const auto progress = animationProgress(m_timing, m_begin, AnimationClock::shared()->now(), &finished);
    if (finished)
        m_finished = true;
    else
        requestNextFrame();
    const auto value = finished ? m_to : interpolate(m_from, m_to, progress.value_or(0));
    // The step may destroy this transition (its owner ending or replacing it): nothing of it is
    // touched afterwards.
    auto step = m_step;
    step(value);
}

} // namespace platform
