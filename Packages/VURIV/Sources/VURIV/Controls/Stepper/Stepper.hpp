#pragma once

#include "VURIV/Layers/MUVStateBackgroundLayer.hpp"

#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class RunLoopTimer;
}

namespace VURIV {

// The library's layer-drawn up/down stepper: an upper and a lower half, each a state-coloured
// background with a small arrow, that add or subtract the increment to a value clamped to the range.
// It may wrap round at the ends; a click steps once, at mouse-up, and a hold repeats every 0.1 s
// after 1.0 s. Every step sends the action to the target when both are set. Main thread only.
class Stepper : public QRVKUI::LayerControl {
public:
    enum class ButtonType { up, down };
    // Schedules the auto-repeat timers; tests put a clock of their own behind it.
    using TimerScheduler = std::function<std::shared_ptr<platform::RunLoopTimer>(
        double seconds, bool repeats, std::function<void()> block)>;
    // The run-loop timer by default.
    static TimerScheduler& timerScheduler();

    Stepper();
    explicit Stepper(const platform::Rect& frame);
    // From an interface file: the control's properties, then the optional "minValue", "maxValue",
    // "increment", "valueWraps", "autorepeat" and "doubleValue".
    explicit Stepper(const platform::Coder& coder);
    ~Stepper() override;

    std::string className() const override { return "VURIV.Stepper"; }

    const std::shared_ptr<MUVStateBackgroundLayer>& stepperUp() const { return m_stepperUp; }
    const std::shared_ptr<MUVStateBackgroundLayer>& stepperDown() const { return m_stepperDown; }
    // The arrows, 12 × 12 in the middle of their halves.
    const std::shared_ptr<QRVKUI::ActionCALayer>& stepperUpImageLayer();
    const std::shared_ptr<QRVKUI::ActionCALayer>& stepperDownImageLayer();

    // The range (0…100 at first). A bound that is not a number is refused with a log line. A minimum
    // above the maximum is read as the range between the two.
    double minValue() const { return LayerControl::minValue(); }
    void setMinValue(double value);
    double maxValue() const { return LayerControl::maxValue(); }
    void setMaxValue(double value);
    // 1 at first; a step that is not a number is refused with a log line.
    double increment() const { return m_increment; }
    void setIncrement(double increment);
    bool valueWraps() const { return m_valueWraps; }
    void setValueWraps(bool wraps) { m_valueWraps = wraps; }
    bool autorepeat() const { return m_autorepeat; }
    void setAutorepeat(bool autorepeat) { m_autorepeat = autorepeat; }
    // The half held down now.
    std::optional<ButtonType> pressedButton() const { return m_pressedButton; }

    // Every value written is clamped into the range; a value that is not a number is refused with
    // a log line and the value stays.
    void setObjectValue(platform::Value value) override;

    // The value a step up (+1) or down (-1) would give, before the range clamps it.
    double steppedValue(int direction) const;
    // One step up or down; the end of the range wraps to the other end when valueWraps is set.
    virtual void up();
    virtual void down();
    // Stops the auto-repeat and releases the halves; for the owner, when the stepper goes away.
    void dispose();

    // Drawn by its layers and subviews alone: the cell's text of the value is not drawn.
    void draw(const platform::Rect&) override { }
    void awakeFromNib() override;
    void setFrameSize(const platform::Size& size) override;
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseDragged(const platform::Event&) override { }
    // Tab reaches an enabled stepper; Up and Down step it as its arrows do.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool performKeyboardStep(int step, bool vertical) override;
    // Leaving the window ends a hold whose mouse-up would never come here.
    void viewWillMoveToWindow(const std::shared_ptr<platform::Window>& window) override;
    void viewDidMoveToWindow() override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

protected:
    virtual void initialize();
    virtual void relayout();
    // Presses the half under the mouse-down (nothing outside both halves).
    virtual void updateButton(const platform::Event& event);
    virtual void startAutorepeat();

private:
    double lowerBound() const;
    double upperBound() const;
    void setPressedButton(std::optional<ButtonType> button);
    void invalidateTimer();
    void repeatStep();
    void sendActionToTarget();

    std::shared_ptr<MUVStateBackgroundLayer> m_stepperUp = std::make_shared<MUVStateBackgroundLayer>();
    std::shared_ptr<MUVStateBackgroundLayer> m_stepperDown = std::make_shared<MUVStateBackgroundLayer>();
    std::shared_ptr<QRVKUI::ActionCALayer> m_stepperUpImageLayer;
    std::shared_ptr<QRVKUI::ActionCALayer> m_stepperDownImageLayer;
    double m_increment = 1;
    bool m_valueWraps = false;
    bool m_autorepeat = true;
    std::shared_ptr<platform::RunLoopTimer> m_autorepeatTimer;
    std::optional<ButtonType> m_pressedButton;
};

} // namespace VURIV
