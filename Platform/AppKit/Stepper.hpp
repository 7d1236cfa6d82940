#pragma once

#include "Platform/AppKit/Control.hpp"

namespace platform {

// Two arrows that step a value up or down by an increment between a minimum and a maximum,
// wrapping round when asked. Holding an arrow repeats the step on the application's periodic
// events, which a run-loop timer posts while the mouse is down. Main thread only.
class Stepper : public Control {
public:
    Stepper();
    explicit Stepper(const Rect& frame);
    explicit Stepper(const Coder& coder);

    std::string className() const override { return "Stepper"; }

    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    bool valueWraps() const { return m_valueWraps; }
    void setValueWraps(bool wraps) { m_valueWraps = wraps; }
    bool autorepeat() const { return m_autorepeat; }
    void setAutorepeat(bool autorepeat) { m_autorepeat = autorepeat; }
    // The wait before the first repeat and between repeats, in seconds.
    double autorepeatDelay() const { return m_autorepeatDelay; }
    double autorepeatInterval() const { return m_autorepeatInterval; }
    void setAutorepeatTiming(double delay, double interval);

    // One step up or down from the current value, wrapping or stopping at the ends.
    void stepUp() { step(+1); }
    void stepDown() { step(-1); }
    // The arrow pressed now: +1 up, -1 down, 0 none.
    int pressedArrow() const { return m_pressed; }

    void mouseDown(const Event& event) override;
    // Tab reaches an enabled stepper; Up and Down step it and send the action.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool performKeyboardStep(int step, bool vertical) override;
    void draw(const Rect& dirtyRect) override;

private:
    void step(int direction);
    int arrowAt(Point point) const;

    double m_increment = 1;
    bool m_valueWraps = true;
    bool m_autorepeat = true;
    double m_autorepeatDelay = 0.5;
    double m_autorepeatInterval = 0.1;
    int m_pressed = 0;
};

} // namespace platform
