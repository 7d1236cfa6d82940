#pragma once

#include "Platform/AppKit/Slider.hpp"

namespace QRVKUI {

// The knob's shape: a round knob or a pin that points at the bar.
enum class QVSliderKnobStyle { round, marker };

// The kit's slider cell: the bar as two rounded rectangles (background and the active part that
// grows with the value), the knob as a filled and outlined oval or pin, the tick marks as short
// bars between the ends, all in colours the owner sets. Main thread only.
class QVSliderCell : public platform::SliderCell {
public:
    QVSliderCell();

    platform::Color barActiveColor() const { return m_barActiveColor; }
    void setBarActiveColor(platform::Color color) { m_barActiveColor = color; }
    platform::Color barBackgroundColor() const { return m_barBackgroundColor; }
    void setBarBackgroundColor(platform::Color color) { m_barBackgroundColor = color; }
    platform::Color knobColor() const { return m_knobColor; }
    void setKnobColor(platform::Color color) { m_knobColor = color; }
    platform::Color tickMarkColor() const { return m_tickMarkColor; }
    void setTickMarkColor(platform::Color color) { m_tickMarkColor = color; }
    QVSliderKnobStyle knobStyle() const { return m_knobStyle; }
    void setKnobStyle(QVSliderKnobStyle style) { m_knobStyle = style; }
    platform::Size knobSize() const { return m_knobSize; }
    void setKnobSize(platform::Size size) { m_knobSize = size; }
    double barCornerRadius() const { return m_barCornerRadius; }
    void setBarCornerRadius(double radius) { m_barCornerRadius = radius; }

    double knobThickness() const override { return m_knobSize.width; }
    platform::Rect knobRect(bool flipped) const override;
    // The active part of the bar, as long as the knob's travel up to the value.
    double activeBarLength() const;

    void drawWithFrame(const platform::Rect& cellFrame, platform::View& controlView) override;
    void drawBar(const platform::Rect& rect, bool flipped) override;
    void drawKnob(const platform::Rect& knobRect) override;
    void drawTickMarks() override;

private:
    platform::Color m_barActiveColor;
    platform::Color m_barBackgroundColor;
    platform::Color m_knobColor;
    platform::Color m_tickMarkColor;
    QVSliderKnobStyle m_knobStyle = QVSliderKnobStyle::round;
    platform::Size m_knobSize { 14, 14 };
    double m_barCornerRadius = 2;
};

} // namespace QRVKUI
