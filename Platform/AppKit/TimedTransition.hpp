#pragma once

#include "Platform/Graphics/Animation.hpp"

#include <functional>
#include <memory>

namespace platform {

class RunLoopTimer;

// Moves a value of something that is not a layer (a window's frame, a clip view's scroll position)
// from one value to another over a duration of the layers' animation clock: `step` gets the value
// once per frame of the main run loop, the last time exactly `to`. The owner keeps the transition;
// destroying it stops the steps where they are. Main thread only.
class TimedTransition {
public:
    static std::unique_ptr<TimedTransition> start(AnimatableValue from, AnimatableValue to, double duration,
        TimingFunction timing, std::function<void(const AnimatableValue&)> step);
    ~TimedTransition();

    TimedTransition(const TimedTransition&) = delete;
    TimedTransition& operator=(const TimedTransition&) = delete;

    const AnimatableValue& toValue() const { return m_to; }
    bool isFinished() const { return m_finished; }

private:
    TimedTransition() = default;
    void step();

    AnimatableValue m_from;
    AnimatableValue m_to;
    BasicAnimation m_timing;
    double m_begin = 0;
    bool m_finished = false;
    std::function<void(const AnimatableValue&)> m_step;
    std::shared_ptr<RunLoopTimer> m_timer;
};

} // namespace platform
