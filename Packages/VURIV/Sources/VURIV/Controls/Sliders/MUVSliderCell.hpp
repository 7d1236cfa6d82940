#pragma once

#include "Platform/AppKit/Slider.hpp"

namespace VURIV {

// The product's slider look: a rounded bar filled in an active colour up to the knob, a rounded
// knob with a thin black outline, and thin inner tick marks (never the first or the last).
// Main thread only.
class MUVSliderCell : public platform::SliderCell {
public:
    MUVSliderCell();

    platform::Color barBackgroundColor() const { return m_barBackgroundColor; }
    void setBarBackgroundColor(platform::Color color) { m_barBackgroundColor = color; }
    platform::Color barActiveColor() const { return m_barActiveColor; }
    void setBarActiveColor(platform::Color color) { m_barActiveColor = color; }
    platform::Color knobColor() const { return m_knobColor; }
    void setKnobColor(platform::Color color) { m_knobColor = color; }
    platform::Color tickMarkColor() const { return m_tickMarkColor; }
    void setTickMarkColor(platform::Color color) { m_tickMarkColor = color; }
    double tickMarkHeight() const { return m_tickMarkHeight; }
    void setTickMarkHeight(double height) { m_tickMarkHeight = height; }
    platform::Size knobSize() const { return m_knobSize; }
    void setKnobSize(platform::Size size) { m_knobSize = size; }
    // Stored and passed through; the marks are drawn either way.
    bool hideTickMarks() const { return m_hideTickMarks; }
    void setHideTickMarks(bool hide) { m_hideTickMarks = hide; }
    double barCornerRadius() const { return m_barCornerRadius; }
    void setBarCornerRadius(double radius) { m_barCornerRadius = radius; }

    double knobThickness() const override { return m_knobSize.width; }
    // The knob at the value's place along the control's length less the knob, centred on the bar.
    platform::Rect knobRect(bool flipped) const override;
    // The length of the bar's active part: the value's fraction of the control's length less the
    // knob's width (in both orientations).
    double activeBarLength() const;
    // The rectangles the inner tick marks fill.
    std::vector<platform::Rect> tickMarkRects() const;

    void drawWithFrame(const platform::Rect& cellFrame, platform::View& controlView) override;
    void drawBar(const platform::Rect& rect, bool flipped) override;
    void drawKnob(const platform::Rect& knobRect) override;
    void drawTickMarks() override;

private:
    platform::Color m_barBackgroundColor;
    platform::Color m_barActiveColor;
    platform::Color m_knobColor;
    platform::Color m_tickMarkColor;
    double m_tickMarkHeight = 12;
    platform::Size m_knobSize { 10, 10 };
    bool m_hideTickMarks = true;
    double m_barCornerRadius = 2;
};

} // namespace VURIV
