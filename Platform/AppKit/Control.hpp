#pragma once

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Cell.hpp"
#include "Platform/AppKit/View.hpp"

#include <memory>
#include <string>

namespace platform {

class Coder;

// The base of controls: a view that keeps its value and look in a cell and reports to its owner by
// target and action. The action is a selector name; with no target it goes along the responder
// chain to the first object whose action table has it. Main thread only.
class Control : public View, public ActionSender {
public:
    Control();
    explicit Control(const Rect& frame);
    Control(const Rect& frame, std::shared_ptr<Cell> cell);
    // Decoding constructors: the view's properties, then the cell's.
    explicit Control(const Coder& coder);
    Control(const Coder& coder, std::shared_ptr<Cell> cell);
    ~Control() override;

    std::string className() const override { return "Control"; }

    const std::shared_ptr<Cell>& cell() const { return m_cell; }
    void setCell(std::shared_ptr<Cell> cell);

    virtual bool isEnabled() const { return m_cell->isEnabled(); }
    virtual void setEnabled(bool enabled);
    // A disabled control takes no keys, so Tab passes it by; nor does one that refuses first responder.
    bool canBecomeKeyView() const override
    {
        return isEnabled() && !m_refusesFirstResponder && View::canBecomeKeyView();
    }
    // Set on a part of a larger control whose keys another part takes (a number field's arrows): Tab
    // passes it by, so that the whole control is one stop, and the window does not give it the keyboard.
    bool refusesFirstResponder() const { return m_refusesFirstResponder; }
    void setRefusesFirstResponder(bool refuses) { m_refusesFirstResponder = refuses; }
    bool isHighlighted() const { return m_cell->isHighlighted(); }
    void setHighlighted(bool highlighted);

    // State: mixed -1, off 0, on 1.
    ControlStateValue state() const { return m_cell->state(); }
    virtual void setState(ControlStateValue state);

    // Values (see Cell).
    const Value& objectValue() const { return m_cell->objectValue(); }
    virtual void setObjectValue(Value value);
    virtual std::string stringValue() const { return m_cell->stringValue(); }
    virtual void setStringValue(const std::string& text);
    virtual double doubleValue() const { return m_cell->doubleValue(); }
    virtual void setDoubleValue(double value) { setObjectValue(Value(value)); }
    float floatValue() const { return m_cell->floatValue(); }
    void setFloatValue(float value) { setDoubleValue(value); }
    std::int64_t integerValue() const { return m_cell->integerValue(); }
    void setIntegerValue(std::int64_t value) { setObjectValue(Value(static_cast<long long>(value))); }
    int intValue() const { return m_cell->intValue(); }
    void setIntValue(int value) { setIntegerValue(value); }
    double minValue() const { return m_cell->minValue(); }
    void setMinValue(double value) { m_cell->setMinValue(value); }
    double maxValue() const { return m_cell->maxValue(); }
    void setMaxValue(double value) { m_cell->setMaxValue(value); }
    const std::shared_ptr<Formatter>& formatter() const { return m_cell->formatter(); }
    void setFormatter(std::shared_ptr<Formatter> formatter);

    // Look.
    std::shared_ptr<Font> font() const { return m_cell->font(); }
    void setFont(std::shared_ptr<Font> font);
    TextAlignment alignment() const { return m_cell->alignment(); }
    void setAlignment(TextAlignment alignment);
    ControlSize controlSize() const { return m_cell->controlSize(); }
    void setControlSize(ControlSize size);
    bool usesSingleLineMode() const { return m_cell->usesSingleLineMode(); }
    void setUsesSingleLineMode(bool singleLine) { m_cell->setUsesSingleLineMode(singleLine); }
    bool isContinuous() const { return m_cell->isContinuous(); }
    void setContinuous(bool continuous) { m_cell->setContinuous(continuous); }

    // Target and action. The target is held weakly; an empty action sends nothing.
    std::shared_ptr<Responder> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<Responder>& target) { m_target = target; }
    const std::string& action() const { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }
    // Sends `action` to `target` (the responder chain when absent); answers whether it was handled.
    virtual bool sendAction(const std::string& action, const std::shared_ptr<Responder>& target);
    // The mouse events on which the action goes out (left mouse-up by default); answers the old mask.
    EventMask sendActionOn(EventMask mask);
    EventMask sendActionMask() const { return m_sendActionMask; }

    // A click as the user would make it: highlight, the click's effect, the action.
    virtual void performClick();

    // Keys of a focused, enabled control: Space clicks it (performKeyboardClick), the arrow keys step
    // it (performKeyboardStep), Home and End take it to its ends (performKeyboardLimit) and Page Up and
    // Page Down move it a page (performKeyboardPage); a key it does not use goes on along the
    // responder chain.
    void keyDown(const Event& event) override;
    // Space; answers whether the control used it. The default uses none.
    virtual bool performKeyboardClick() { return false; }
    // The key press (Space, or Return where the window gives it) clicks the control once: its
    // auto-repeat clicks nothing more, and is used up while the press that clicked lasts, whichever
    // control has the keyboard by then. Answers whether the key was used.
    bool performKeyboardClickOnce(const Event& event);
    // An arrow key: `step` is +1 for Up and Right, -1 for Down and Left; `vertical` tells Up and Down
    // from the others. Answers whether the control used it; the default uses none.
    virtual bool performKeyboardStep(int step, bool vertical);
    // Home (`toMaximum` false) or End: the least or the greatest value. Answers whether the control
    // used the key; the default uses none.
    virtual bool performKeyboardLimit(bool toMaximum);
    // Page Up (`direction` +1) or Page Down (-1): a large step up or down, as a slider's trough takes
    // a click. Answers whether the control used the key; the default uses none.
    virtual bool performKeyboardPage(int direction);

    // Size that fits the content.
    virtual void sizeToFit();

    // Drawing goes through the cell.
    void draw(const Rect& dirtyRect) override;

    // For controls that track (tracksMouse): follows the mouse until it goes up (through
    // Application::nextEvent), highlighted while inside; a mouse-up inside counts as a click.
    // Disabled controls ignore the mouse. Other controls pass the event on like any view.
    void mouseDown(const Event& event) override;
    // Whether a mouse-down starts a click (buttons); plain controls draw and handle events themselves.
    virtual bool tracksMouse() const { return false; }

    // Hooks of a click, for subclasses: the effect on the state (none here) and whether tracking
    // highlights the control.
    virtual void clickDidFinish() { }
    virtual bool highlightsWhileTracking() const { return true; }

protected:
    std::shared_ptr<ActionSender> selfSender();
    // For controls whose click lives in their mouse handlers (a pop-up that opens on the press): a
    // press and a release at the control's centre, as Space's click. Answers true; nothing happens
    // outside a window.
    bool performClickWithMouseEvents();
    // Sends the control's own action to its own target.
    bool sendOwnAction() { return sendAction(m_action, target()); }
    // Makes this control the cell's view, once the control is shared.
    void adoptCell();

private:
    std::shared_ptr<Cell> m_cell;
    std::weak_ptr<Responder> m_target;
    std::string m_action;
    EventMask m_sendActionMask = EventMask::of(EventType::leftMouseUp);
    bool m_refusesFirstResponder = false;
};

} // namespace platform
