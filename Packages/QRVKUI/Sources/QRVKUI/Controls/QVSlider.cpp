/*
 * A slider that always uses a QVSliderCell made at construction, or put in place on awakeFromNib
 * if another cell is found. Every look setter writes through to that cell only when it is a
 * QVSliderCell, then marks the view for display. The getters return fixed fallbacks otherwise. The
 * background colour lives on the slider and its layer, not in the cell.
 */
#include "QRVKUI/Controls/QVSlider.hpp"

#include "Platform/AppKit/Coder.hpp"

namespace QRVKUI {

using namespace platform;

// Delegates with an empty frame, giving the same cell and setup as the frame constructor.
QVSlider::QVSlider()
    : QVSlider(Rect {})
{
}

// The kit's cell is made with the slider, as a constructor cannot hand itself to a new cell.
QVSlider::QVSlider(const Rect& frame)
    : Slider(frame, std::make_shared<QVSliderCell>())
{
    setWantsLayer(true);
    // Starts layer-backed with no background colour.
    setBackgroundColor(std::nullopt);
}

// The cell is created before these keys are read, so the bar, knob and orientation setters reach
// it. A missing key leaves the cell's own default.
QVSlider::QVSlider(const Coder& coder)
    : Slider(coder, std::make_shared<QVSliderCell>())
{
    setWantsLayer(true);
    setBackgroundColor(std::nullopt);
    // The look properties an interface file may set by name.
    if (auto color = coder.decodeColor("backgroundColor"))
        setBackgroundColor(*color);
    if (auto color = coder.decodeColor("barActiveColor"))
        setBarActiveColor(*color);
    if (auto color = coder.decodeColor("barBackgroundColor"))
        setBarBackgroundColor(*color);
    if (auto color = coder.decodeColor("knobColor"))
        setKnobColor(*color);
    if (auto vertical = coder.decodeBool("isVertical"))
        setVertical(*vertical);
}

void QVSlider::initialize()
{
    // A cell that is already a QVSliderCell is kept as is. Otherwise a new one takes over the old
    // cell's value, range and marks, so the slider's position survives the swap.
    if (sliderCellIfKit())
        return;
    setWantsLayer(true);
    auto cell = std::make_shared<QVSliderCell>();
    // The new cell keeps the value, range and marks the old one held.
    cell->takeStateFrom(sliderCell());
    setCell(cell);
    setBackgroundColor(std::nullopt);
}

QVSliderCell* QVSlider::sliderCellIfKit() const
{
    return dynamic_cast<QVSliderCell*>(cell().get());
}

void QVSlider::awakeFromNib()
{
    initialize();
}

void QVSlider::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColor = color;
    // Without a layer the colour is only stored and the view marked for display.
    if (auto host = layer())
        host->setBackgroundColor(color);
    setNeedsDisplay(true);
}

Color QVSlider::barActiveColor() const
{
    auto* cell = sliderCellIfKit();
    // Fallbacks used with a foreign cell: gray bars, text-coloured knob, an 8 by 8 round knob and
    // no tick marks.
    return cell ? cell->barActiveColor() : Color::grayColor();
}

void QVSlider::setBarActiveColor(Color color)
{
    if (auto* cell = sliderCellIfKit())
        cell->setBarActiveColor(color);
    setNeedsDisplay(true);
}

Color QVSlider::barBackgroundColor() const
{
    auto* cell = sliderCellIfKit();
    return cell ? cell->barBackgroundColor() : Color::grayColor();
}

void QVSlider::setBarBackgroundColor(Color color)
{
    if (auto* cell = sliderCellIfKit())
        cell->setBarBackgroundColor(color);
    setNeedsDisplay(true);
}

Color QVSlider::knobColor() const
{
    auto* cell = sliderCellIfKit();
    return cell ? cell->knobColor() : Color::textColor();
}

void QVSlider::setKnobColor(Color color)
{
    if (auto* cell = sliderCellIfKit())
        cell->setKnobColor(color);
    setNeedsDisplay(true);
}

Size QVSlider::knobSize() const
{
    auto* cell = sliderCellIfKit();
    return cell ? cell->knobSize() : Size { 8, 8 };
}

void QVSlider::setKnobSize(Size size)
{
    if (auto* cell = sliderCellIfKit())
        cell->setKnobSize(size);
    setNeedsDisplay(true);
}

QVSliderKnobStyle QVSlider::knobStyle() const
{
    auto* cell = sliderCellIfKit();
    return cell ? cell->knobStyle() : QVSliderKnobStyle::round;
}

void QVSlider::setKnobStyle(QVSliderKnobStyle style)
{
    if (auto* cell = sliderCellIfKit())
        cell->setKnobStyle(style);
    setNeedsDisplay(true);
}

int QVSlider::numberOfTickMarks() const
{
    auto* cell = sliderCellIfKit();
    return cell ? cell->numberOfTickMarks() : 0;
}

void QVSlider::setNumberOfTickMarks(int count)
{
    if (auto* cell = sliderCellIfKit())
        cell->setNumberOfTickMarks(count);
    setNeedsDisplay(true);
}

void QVSlider::setVertical(bool vertical)
{
    // The cell keeps its own orientation flag, which its knob and bar geometry read, so both the
    // base slider and the cell must be set.
    Slider::setVertical(vertical);
    if (auto* cell = sliderCellIfKit())
        cell->setVertical(vertical);
}

void QVSlider::draw(const Rect& dirtyRect)
{
    Slider::draw(dirtyRect);
}

} // namespace QRVKUI
