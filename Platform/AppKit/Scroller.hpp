#pragma once

#include "Platform/AppKit/View.hpp"

namespace platform {

class ScrollView;

// A scroll bar of a scroll view: a track with a knob whose length shows the visible part of the
// document and whose place shows the scroll position (0 top or left ... 1 bottom or right).
// Dragging the knob or clicking the track scrolls the scroll view.
class Scroller : public View {
public:
    // The scroller's breadth (width of a vertical one) in the legacy style drawn here.
    static double scrollerWidth() { return 15; }

    Scroller();
    explicit Scroller(const Rect& frame);

    std::string className() const override { return "Scroller"; }
    bool isFlipped() const override { return true; }

    // Vertical when taller than wide.
    bool isVertical() const { return frame().height() >= frame().width(); }
    double doubleValue() const { return m_value; }
    void setDoubleValue(double value);
    // The knob's share of the track, 0...1.
    double knobProportion() const { return m_knobProportion; }
    void setKnobProportion(double proportion);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // The knob's rectangle in the scroller's coordinates.
    Rect knobRect() const;

    void draw(const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    double along(Point point) const { return isVertical() ? point.y : point.x; }
    double trackLength() const { return isVertical() ? bounds().height() : bounds().width(); }
    void moveTo(double value);

    double m_value = 0;
    double m_knobProportion = 1;
    bool m_enabled = true;
    double m_grabOffset = -1;
};

} // namespace platform
