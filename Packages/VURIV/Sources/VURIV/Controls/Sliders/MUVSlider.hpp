#pragma once

#include "VURIV/Controls/Sliders/MUVSliderCell.hpp"
#include "VURIV/Controls/Sliders/ResettableSlider.hpp"

#include <optional>

namespace VURIV {

// A resettable slider drawn by a MUVSliderCell, whose look it offers as its own properties. With
// another cell the look properties read fallbacks and writes are dropped; every write marks the
// slider for display. Main thread only.
class MUVSlider : public ResettableSlider {
public:
    MUVSlider();
    explicit MUVSlider(const platform::Rect& frame);
    explicit MUVSlider(const platform::Coder& coder);

    std::string className() const override { return "VURIV.MUVSlider"; }

    // The layer's background; clear after set-up.
    const std::optional<platform::Color>& backgroundColor() const { return m_backgroundColor; }
    virtual void setBackgroundColor(std::optional<platform::Color> color);
    virtual platform::Color barActiveColor() const;
    virtual void setBarActiveColor(platform::Color color);
    virtual platform::Color barBackgroundColor() const;
    virtual void setBarBackgroundColor(platform::Color color);
    virtual platform::Color knobColor() const;
    virtual void setKnobColor(platform::Color color);
    virtual platform::Size knobSize() const;
    virtual void setKnobSize(platform::Size size);
    virtual bool hideTickMarks() const;
    virtual void setHideTickMarks(bool hide);
    int numberOfTickMarks() const override;
    void setNumberOfTickMarks(int count) override;

    // A horizontal slider is flipped, a vertical one is not (its knob rises with the value).
    bool isFlipped() const override { return !isVertical(); }
    void awakeFromNib() override;

    // The cell when it is the product's, else nullptr.
    MUVSliderCell* muvCell() const;

protected:
    // Swaps in a MUVSliderCell (keeping value, range and marks) when the cell is another kind.
    virtual void initialize();

private:
    std::optional<platform::Color> m_backgroundColor;
};

} // namespace VURIV
