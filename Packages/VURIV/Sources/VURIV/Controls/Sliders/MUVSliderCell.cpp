/*
 * Draws the product's slider look through the platform slider cell's drawing hooks. The bar is a
 * rounded background with a rounded active part laid over it from the bar's origin. The knob is a
 * rounded, outlined rectangle, and only the inner tick marks are drawn. The active length and the
 * knob's position both come from the value's fraction of the control view's length less the knob.
 * Without a control view or a current graphics context, the cell falls back to the base's knob
 * rectangle or bar, or draws no knob or marks.
 */
#include "VURIV/Controls/Sliders/MUVSliderCell.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Control.hpp"
#include "Platform/Graphics/BezierPath.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

namespace VURIV {

using namespace platform;

MUVSliderCell::MUVSliderCell()
    : m_barBackgroundColor(MUVUtils::MUVColor::buttonHighlightColor().withAlphaComponent(0.4))
    , m_barActiveColor(MUVUtils::MUVColor::buttonHighlightColor().withAlphaComponent(0.9))
    , m_knobColor(Color::sRGB(0.9750779, 0.9750778, 0.9750779, 1))
    , m_tickMarkColor(Color::sRGB(0.36212975, 0.36212975, 0.36212975, 1))
{
}

// Example: a 110-point-wide horizontal control with a 10-point knob at fraction 0.5 gives 0.5 ×
// (110 − 10) = 50. The knob's width is subtracted even when the slider is vertical; with a square
// knob that equals the height that knobRect subtracts.
double MUVSliderCell::activeBarLength() const
{
    auto view = controlView();
    // Without a view there is no length to take a fraction of.
    if (!view)
        return 0;
    const Size frame = view->frame().size;
    return valueFraction() * ((isVertical() ? frame.height : frame.width) - m_knobSize.width);
}

Rect MUVSliderCell::knobRect(bool flipped) const
{
    auto view = controlView();
    if (!view)
        return SliderCell::knobRect(flipped);
    const Rect bar = barRect(flipped);
    const Size frame = view->frame().size;
    const double f = valueFraction();
    // Along the length, the knob's origin is the fraction times the travel left after the knob, so
    // 0 puts it at the start and 1 flush with the far end; across the length it is centred on the
    // bar.
    if (isVertical())
        return { bar.minX() + bar.width() / 2 - m_knobSize.width / 2, f * (frame.height - m_knobSize.height),
            m_knobSize.width, m_knobSize.height };
    return { f * (frame.width - m_knobSize.width), bar.minY() + bar.height() / 2 - m_knobSize.height / 2,
        m_knobSize.width, m_knobSize.height };
}

std::vector<Rect> MUVSliderCell::tickMarkRects() const
{
    std::vector<Rect> rects;
    // With fewer than three marks the loop does not run, and no mark is drawn.
    const int n = numberOfTickMarks();
    // The first and last marks would sit under the bar's rounded ends.
    for (int i = 1; i <= n - 2; ++i) {
        const Rect t = rectOfTickMarkAtIndex(i);
        // Each mark is a 1-point-wide strip m_tickMarkHeight tall, placed one point left of the
        // base mark's centre and raised by half its height less one point.
        rects.push_back({ t.minX() + t.width() / 2 - 1, t.minY() - m_tickMarkHeight / 2 + 1, 1, m_tickMarkHeight });
    }
    return rects;
}

void MUVSliderCell::drawWithFrame(const Rect& cellFrame, View& controlView)
{
    if (auto* context = GraphicsContext::current()) {
        context->setFillColor(Color::clearColor());
        context->fillRect(cellFrame);
    }
    SliderCell::drawWithFrame(cellFrame, controlView);
}

void MUVSliderCell::drawBar(const Rect& rect, bool flipped)
{
    auto* context = GraphicsContext::current();
    // The custom bar is drawn only when the view is a Control and a context is current; otherwise
    // the base bar is drawn.
    if (!std::dynamic_pointer_cast<Control>(controlView()) || !context) {
        SliderCell::drawBar(rect, flipped);
        return;
    }
    context->setFillColor(m_barBackgroundColor);
    // The whole rounded bar is painted first, then the active part over it, so the background
    // shows only beyond the active length.
    BezierPath::roundedRect(rect, m_barCornerRadius, m_barCornerRadius).fill();
    const double length = activeBarLength();
    const Rect active = isVertical() ? Rect { rect.origin, { rect.width(), length } }
                                     : Rect { rect.origin, { length, rect.height() } };
    context->setFillColor(m_barActiveColor);
    BezierPath::roundedRect(active, m_barCornerRadius, m_barCornerRadius).fill();
}

void MUVSliderCell::drawKnob(const Rect& knobRect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    auto control = std::dynamic_pointer_cast<Control>(controlView());
    const double radius = m_knobSize.width * 0.5;
    auto path = BezierPath::roundedRect(knobRect, radius, radius);
    // A disabled control gets the system disabled colour instead of the knob colour; a radius of
    // half the knob's width turns a square knob into a circle.
    context->setFillColor(control && !control->isEnabled() ? Color::disabledControlTextColor() : m_knobColor);
    path.fill();
    path.setLineWidth(1);
    context->setStrokeColor(Color::blackColor());
    path.stroke();
}

void MUVSliderCell::drawTickMarks()
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    // The marks come from tickMarkRects, so the first and the last are never drawn.
    for (const Rect& r : tickMarkRects()) {
        context->setFillColor(m_tickMarkColor);
        context->fillRect(r);
    }
}

} // namespace VURIV
