/*
 * Builds the product's slider on a ResettableSlider whose cell is a MUVSliderCell, and offers that
 * cell's look as slider properties. Each constructor hands a new MUVSliderCell to the base.
 * initialize then turns on the layer, replaces a cell of any other kind with a MUVSliderCell that
 * takes over its state, and clears the background. awakeFromNib runs initialize again after the
 * base has woken. Look getters read the cell, or a fallback when the cell is another kind, and
 * every look setter marks the slider for display whether or not the cell took the value.
 */
#include "VURIV/Controls/Sliders/MUVSlider.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Coder.hpp"

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

// Delegates to the frame constructor with an empty rectangle, so the cell and set-up are the same
// as for a framed slider.
MUVSlider::MUVSlider()
    : MUVSlider(Rect {})
{
}

// The product's cell comes with the slider, as a constructor cannot hand itself to a new cell.
MUVSlider::MUVSlider(const Rect& frame)
    : ResettableSlider(frame, std::make_shared<MUVSliderCell>())
{
    initialize();
}

MUVSlider::MUVSlider(const Coder& coder)
    : ResettableSlider(coder, std::make_shared<MUVSliderCell>())
{
    // The optional keys are read only after initialize, so setHideTickMarks reaches a
    // MUVSliderCell rather than being dropped.
    initialize();
    if (auto vertical = coder.decodeBool("isVertical"))
        setVertical(*vertical);
    if (auto hide = coder.decodeBool("hideTickMarks"))
        setHideTickMarks(*hide);
}

void MUVSlider::initialize()
{
    setWantsLayer(true);
    // A cell of another kind is replaced; takeStateFrom carries its state over, so the swap does
    // not reset the slider.
    if (!muvCell()) {
        auto cell = std::make_shared<MUVSliderCell>();
        cell->takeStateFrom(sliderCell());
        setCell(cell);
    }
    setBackgroundColor(Color::clearColor());
}

void MUVSlider::awakeFromNib()
{
    ResettableSlider::awakeFromNib();
    // initialize runs again after the base's wake-up, so a cell set in between is swapped again
    // and the background cleared again.
    initialize();
}

MUVSliderCell* MUVSlider::muvCell() const
{
    // dynamic_cast yields nullptr for an empty cell or any other cell type, which is what every
    // look accessor tests.
    return dynamic_cast<MUVSliderCell*>(cell().get());
}

void MUVSlider::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColor = color;
    // The layer may not exist yet; the colour stays in the field either way.
    if (auto host = layer())
        host->setBackgroundColor(color);
    setNeedsDisplay(true);
}

// Each use defines a getter that returns the fallback without a MUVSliderCell, and a setter that
// writes only to such a cell but always marks the slider for display.
#define MUV_CELL_PROPERTY(Type, getter, setter, fallback)                                                              \
    Type MUVSlider::getter() const                                                                                     \
    {                                                                                                                  \
        auto* cell = muvCell();                                                                                        \
        return cell ? cell->getter() : Type(fallback);                                                                 \
    }                                                                                                                  \
    void MUVSlider::setter(Type value)                                                                                 \
    {                                                                                                                  \
        if (auto* cell = muvCell())                                                                                    \
            cell->setter(value);                                                                                       \
        setNeedsDisplay(true);                                                                                         \
    }

// These fallbacks apply only without a MUVSliderCell and differ from the cell's own defaults, e.g.
// an 8×8 knob here against the cell's 10×10, and hideTickMarks false against true.
MUV_CELL_PROPERTY(Color, barActiveColor, setBarActiveColor, MUVColor::darkGray())
MUV_CELL_PROPERTY(Color, barBackgroundColor, setBarBackgroundColor, MUVColor::gray())
MUV_CELL_PROPERTY(Color, knobColor, setKnobColor, MUVColor::textColor())
MUV_CELL_PROPERTY(Size, knobSize, setKnobSize, (Size { 8, 8 }))
MUV_CELL_PROPERTY(bool, hideTickMarks, setHideTickMarks, false)
MUV_CELL_PROPERTY(int, numberOfTickMarks, setNumberOfTickMarks, 0)
#undef MUV_CELL_PROPERTY

} // namespace VURIV
