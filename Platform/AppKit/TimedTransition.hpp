#pragma once

#include "Platform/AppKit/FrameClock.hpp"
#include "Platform/Graphics/Animation.hpp"

#include <functional>
#include <memory>

namespace platform {

class Screen;

// Moves a value of something that is not a layer (a window's frame, a clip view's scroll position)
// from one value to another over a duration of the layers' animation clock: `step` gets the value
// once per frame of the screen's frame clock (the main screen's for nullptr), the last time exactly
// `to`. The owner keeps the transition; destroying it stops the steps where they are. Main thread
// only.
class TimedTransition {
public:
    static std::unique_ptr<TimedTransition> start(AnimatableValue from, AnimatableValue to, double duration,
        TimingFunction timing, std::function<void(const AnimatableValue&)> step,
        const std::shared_ptr<Screen>& screen = nullptr);
    ~TimedTransition();

    TimedTransition(const TimedTransition&) = delete;
    TimedTransition& operator=(const TimedTransition&) = delete;

    const AnimatableValue& toValue() const { return m_to; }
    bool isFinished() const { return m_finished; }

private:
    TimedTransition() = default;
    void requestNextFrame();
    void step();

    AnimatableValue m_from;
    AnimatableValue m_to;
    BasicAnimation m_timing;
    double m_begin = 0;
    bool m_finished = false;
    std::function<void(const AnimatableValue&)> m_step;
    FrameClock* m_clock = nullptr;
    FrameRequest m_nextFrame;
};

} // namespace platform
