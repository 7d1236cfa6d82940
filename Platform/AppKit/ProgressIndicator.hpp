#pragma once

#include "Platform/AppKit/View.hpp"

namespace platform {

class RunLoopTimer;

// The two looks of a progress indicator, with the platform's raw values.
enum class ProgressIndicatorStyle { bar = 0, spinning = 1 };

// Shows progress: a bar filled to the value's place in the range, or a spinning wheel; an
// indeterminate one moves while animating instead. Main thread only.
class ProgressIndicator : public View {
public:
    ProgressIndicator();
    explicit ProgressIndicator(const Rect& frame);
    explicit ProgressIndicator(const Coder& coder);
    ~ProgressIndicator() override;

    std::string className() const override { return "ProgressIndicator"; }

    ProgressIndicatorStyle style() const { return m_style; }
    void setStyle(ProgressIndicatorStyle style);
    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate);
    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    double doubleValue() const { return m_value; }
    // Kept inside the range.
    void setDoubleValue(double value);
    void incrementBy(double delta) { setDoubleValue(m_value + delta); }
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    void setDisplayedWhenStopped(bool displayed);

    // Animation of the indeterminate look, stepped by a run-loop timer.
    bool isAnimating() const { return m_timer != nullptr; }
    void startAnimation();
    void stopAnimation();
    // The animation's phase, 0 up to 1; advanceAnimation moves it one step (the timer's tick).
    double animationPhase() const { return m_phase; }
    void advanceAnimation();

    void draw(const Rect& dirtyRect) override;

private:
    ProgressIndicatorStyle m_style = ProgressIndicatorStyle::bar;
    bool m_indeterminate = true;
    double m_minValue = 0;
    double m_maxValue = 100;
    double m_value = 0;
    bool m_displayedWhenStopped = true;
    double m_phase = 0;
    std::shared_ptr<RunLoopTimer> m_timer;
};

} // namespace platform
