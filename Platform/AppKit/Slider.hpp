#pragma once

#include "Platform/AppKit/Control.hpp"

#include <functional>

namespace platform {

// Where tick marks sit: below or above a horizontal bar, right or left of a vertical one.
enum class TickMarkPosition { below = 0, above = 1 };

// The slider's shape, with the platform's raw values. Only the linear kind is drawn.
enum class SliderType { linear = 0, circular = 1 };

// The cell of a slider: the range, value and tick marks, and the geometry and drawing of the bar,
// knob and marks. Subclasses replace the drawing and the knob geometry; tracking stays in the
// slider. Main thread only.
class SliderCell : public Cell {
public:
    SliderCell();

    void decode(const Coder& coder) override;
    // Takes the value, range, orientation, marks, continuity and enabled state of `other`: what a
    // subclass cell needs when it replaces a slider's cell.
    void takeStateFrom(const SliderCell& other);

    bool isVertical() const { return m_vertical; }
    virtual void setVertical(bool vertical) { m_vertical = vertical; }

    // Tick marks: evenly spread over the knob's travel, the first at the minimum, the last at the
    // maximum. With tick-values-only the value snaps to the nearest mark.
    int numberOfTickMarks() const { return m_numberOfTickMarks; }
    void setNumberOfTickMarks(int count) { m_numberOfTickMarks = std::max(0, count); }
    bool allowsTickMarkValuesOnly() const { return m_tickValuesOnly; }
    void setAllowsTickMarkValuesOnly(bool only) { m_tickValuesOnly = only; }
    TickMarkPosition tickMarkPosition() const { return m_tickMarkPosition; }
    void setTickMarkPosition(TickMarkPosition position) { m_tickMarkPosition = position; }
    double tickMarkValueAtIndex(int index) const;
    double closestTickMarkValueToValue(double value) const;
    // The rectangle of a mark in the control's bounds; empty for an index out of range.
    Rect rectOfTickMarkAtIndex(int index) const;

    // The value's place in the range, 0 at the minimum and 1 at the maximum (not clamped); 0 when
    // the range is empty.
    double valueFraction() const;
    // The value a point of the control's bounds stands for, clamped to the range (and snapped to
    // a mark with tick-values-only).
    double valueForPoint(Point point) const;

    // Geometry in the control's bounds.
    virtual double knobThickness() const { return 14; }
    virtual Rect barRect(bool flipped) const;
    virtual Rect knobRect(bool flipped) const;

    // Drawing into the current graphics context.
    void drawWithFrame(const Rect& cellFrame, View& controlView) override;
    virtual void drawBar(const Rect& rect, bool flipped);
    virtual void drawKnob(const Rect& knobRect);
    virtual void drawTickMarks();

protected:
    // The control view's bounds, or an empty rectangle without one.
    Rect controlBounds() const;
    bool controlIsFlipped() const;

private:
    bool m_vertical = false;
    int m_numberOfTickMarks = 0;
    bool m_tickValuesOnly = false;
    TickMarkPosition m_tickMarkPosition = TickMarkPosition::below;
};

// A slider: a knob the user drags along a bar, between a minimum and a maximum. The mouse-down
// tracks the knob through the application's event queue until the mouse goes up, sending the
// action on every change when continuous (the default) and once at the end otherwise.
class Slider : public Control {
public:
    Slider();
    explicit Slider(const Rect& frame);
    explicit Slider(const Coder& coder);

    std::string className() const override { return "Slider"; }

    // The cell as a slider cell; a slider's cell is always one.
    SliderCell& sliderCell() const;

    virtual bool isVertical() const { return sliderCell().isVertical(); }
    virtual void setVertical(bool vertical);
    virtual int numberOfTickMarks() const { return sliderCell().numberOfTickMarks(); }
    virtual void setNumberOfTickMarks(int count);
    bool allowsTickMarkValuesOnly() const { return sliderCell().allowsTickMarkValuesOnly(); }
    void setAllowsTickMarkValuesOnly(bool only) { sliderCell().setAllowsTickMarkValuesOnly(only); }
    double tickMarkValueAtIndex(int index) const { return sliderCell().tickMarkValueAtIndex(index); }
    Rect rectOfTickMarkAtIndex(int index) const { return sliderCell().rectOfTickMarkAtIndex(index); }
    double knobThickness() const { return sliderCell().knobThickness(); }
    SliderType sliderType() const { return m_sliderType; }
    void setSliderType(SliderType type) { m_sliderType = type; }

    // Whether the knob is being dragged now.
    bool isTracking() const { return m_tracking; }
    // Runs when a drag of the knob ends, after the last action: for code that would run after the
    // platform's mouse-down returns.
    void setTrackingEndedHandler(std::function<void(Slider&)> handler) { m_trackingEnded = std::move(handler); }

    void mouseDown(const Event& event) override;
    // Tab reaches an enabled slider; each arrow key moves it a step (to the next tick mark where it
    // has them, else a twentieth of its range), Home and End to its ends, Page Up and Page Down a
    // page (a tenth of its range, at least a step), and each move sends the action.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool takesKeyboardOnClick() const override { return acceptsKeyboardFocus(); }
    bool performKeyboardStep(int step, bool vertical) override;
    bool performKeyboardLimit(bool toMaximum) override;
    bool performKeyboardPage(int direction) override;
    // Not consulted (see View): the click that activates the window moves the slider anyway.
    bool acceptsFirstMouse(const Event*) const override { return true; }
    void viewDidMoveToSuperview() override;

protected:
    // For subclasses with a cell of their own kind.
    Slider(const Rect& frame, std::shared_ptr<SliderCell> cell);
    Slider(const Coder& coder, std::shared_ptr<SliderCell> cell);
    // Called when a drag ends; runs the handler.
    virtual void trackingDidEnd();

private:
    bool trackTo(Point locationInWindow);
    // The distance an arrow key moves the slider.
    double keyboardIncrement() const;
    // Moves to `value` from the keyboard: kept within the range, on a tick mark where only those are
    // allowed; the action goes out when the value changed.
    void moveByKeyboard(double value);

    bool m_tracking = false;
    SliderType m_sliderType = SliderType::linear;
    std::function<void(Slider&)> m_trackingEnded;
};

} // namespace platform
