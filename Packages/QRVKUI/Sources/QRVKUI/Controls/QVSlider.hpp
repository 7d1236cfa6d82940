#pragma once

#include "QRVKUI/Controls/QVSliderCell.hpp"

#include <optional>

namespace QRVKUI {

// The kit's slider: a platform slider drawn by a QVSliderCell, whose look it offers as its own
// properties. Each look property reads and writes the cell's field when the cell is a
// QVSliderCell; with another cell a read gives a fallback and a write changes nothing. Every
// write marks the slider for display. Main thread only.
class QVSlider : public platform::Slider {
public:
    QVSlider();
    explicit QVSlider(const platform::Rect& frame);
    explicit QVSlider(const platform::Coder& coder);

    std::string className() const override { return "QRVKUI.QVSlider"; }

    // The layer's background; none at first.
    const std::optional<platform::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<platform::Color> color);
    platform::Color barActiveColor() const;
    void setBarActiveColor(platform::Color color);
    platform::Color barBackgroundColor() const;
    void setBarBackgroundColor(platform::Color color);
    platform::Color knobColor() const;
    void setKnobColor(platform::Color color);
    platform::Size knobSize() const;
    void setKnobSize(platform::Size size);
    QVSliderKnobStyle knobStyle() const;
    void setKnobStyle(QVSliderKnobStyle style);
    int numberOfTickMarks() const override;
    void setNumberOfTickMarks(int count) override;

    bool isVertical() const override { return platform::Slider::isVertical(); }
    void setVertical(bool vertical) override;
    // A horizontal slider is flipped, a vertical one is not.
    bool isFlipped() const override { return !isVertical(); }

    void awakeFromNib() override;
    // Draws once per display request; asking for another display here would repaint forever.
    void draw(const platform::Rect& dirtyRect) override;

    QVSliderCell* sliderCellIfKit() const;

private:
    void initialize();

    std::optional<platform::Color> m_backgroundColor;
};

} // namespace QRVKUI
