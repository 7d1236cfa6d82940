/*
 * Draws a slider itself. The cell frame is filled with clear, then a rounded bar in the background
 * colour gets an active part whose length follows the value fraction. The knob is an oval or a pin
 * outline filled and stroked in black, and the marks between the two ends are drawn. knobRect and
 * activeBarLength both take the travel from the control view's frame minus the knob size. Without
 * a control view the knob rect and bar drawing fall back to the base cell's.
 */
#include "QRVKUI/Controls/QVSliderCell.hpp"

#include "Platform/AppKit/Control.hpp"
#include "Platform/Graphics/BezierPath.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <optional>

namespace QRVKUI {

using namespace platform;

namespace {

    // The knob's outline in a box of `size` at the origin: an oval, or a pin with its point at the
    // bottom middle (up: at the top middle); nothing for a box that is not positive in both ways.
    std::optional<BezierPath> knobPath(QVSliderKnobStyle style, bool pointsUp, Size size)
    {
        const double w = size.width;
        const double h = size.height;
        // The negated comparisons also reject NaN sizes.
        if (!(w > 0) || !(h > 0))
            return std::nullopt;
        if (style == QVSliderKnobStyle::round)
            return BezierPath::oval({ 0, 0, w, h });
        // Example for a 10 by 16 box: r = 5, the point is at (5,0), and the sides rise straight to
        // y = 8 and then to 11. Two curves with control points at the top corners meet at (5,16).
        const double r = w / 2;
        BezierPath pin;
        pin.moveToPoint({ r, 0 });
        pin.lineToPoint({ 0, h / 2 });
        pin.lineToPoint({ 0, h - r });
        pin.curveToPoint({ r, h }, { 0, h }, { 0, h });
        pin.lineToPoint({ w - r, h });
        pin.curveToPoint({ w, h - r }, { w, h }, { w, h });
        pin.lineToPoint({ w, h / 2 });
        pin.closePath();
        if (pointsUp)
            pin.transformUsingAffineTransform({ 1, 0, 0, -1, 0, h });
        return pin;
    }

    void fillWithCurrentOperation(const Rect& rect)
    {
        // Uses whatever fill colour and compositing the context already has; with no current
        // context nothing is drawn.
        if (auto* context = GraphicsContext::current())
            context->fillRect(rect);
    }

} // namespace

// The bar background is the accent colour darkened by 0.6.
QVSliderCell::QVSliderCell()
    : m_barActiveColor(Color::controlAccentColor())
    , m_barBackgroundColor(QRVKUtils::darker(Color::controlAccentColor(), 0.6))
    , m_knobColor(Color::sRGB(0.8583045, 0.8583045, 0.8583045, 1))
    , m_tickMarkColor(Color::selectedControlColor())
{
}

Rect QVSliderCell::knobRect(bool flipped) const
{
    auto view = controlView();
    if (!view)
        return SliderCell::knobRect(flipped);
    const Rect bar = barRect(flipped);
    const Size frame = view->frame().size;
    // An empty range has no fraction; the knob then sits at the start.
    const double f = valueFraction();
    // Example, horizontal: frame width 200, knob width 8 and fraction 0.5 give x = 0.5 × 192 = 96,
    // with the knob centred across the bar's height.
    if (isVertical())
        return { bar.origin.x + bar.size.width * 0.5 - m_knobSize.width * 0.5, f * (frame.height - m_knobSize.height),
            m_knobSize.width, m_knobSize.height };
    return { f * (frame.width - m_knobSize.width), bar.origin.y + bar.size.height * 0.5 - m_knobSize.height * 0.5,
        m_knobSize.width, m_knobSize.height };
}

double QVSliderCell::activeBarLength() const
{
    auto view = controlView();
    if (!view)
        return 0;
    const Size frame = view->frame().size;
    // The knob's width comes off in both orientations.
    const double travel = (isVertical() ? frame.height : frame.width) - m_knobSize.width;
    // Example: frame width 200, knob width 8 and fraction 0.25 give 0.25 × 192 = 48.
    return valueFraction() * travel;
}

void QVSliderCell::drawWithFrame(const Rect& cellFrame, View& controlView)
{
    if (auto* context = GraphicsContext::current()) {
        // Fills the whole cell frame with the clear colour before the base cell's drawing runs.
        context->setFillColor(Color::clearColor());
        fillWithCurrentOperation(cellFrame);
    }
    SliderCell::drawWithFrame(cellFrame, controlView);
}

void QVSliderCell::drawBar(const Rect& rect, bool flipped)
{
    // The custom bar is drawn only when the control view is a Control; any other view gets the
    // base bar.
    if (!std::dynamic_pointer_cast<Control>(controlView())) {
        SliderCell::drawBar(rect, flipped);
        return;
    }
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(m_barBackgroundColor);
    BezierPath::roundedRect(rect, m_barCornerRadius, m_barCornerRadius).fill();
    const double length = activeBarLength();
    // The active part starts at the bar's origin and shares its corner radius, so it covers the
    // background from that end.
    const Rect active = isVertical() ? Rect { rect.origin, { rect.size.width, length } }
                                     : Rect { rect.origin, { length, rect.size.height } };
    context->setFillColor(m_barActiveColor);
    BezierPath::roundedRect(active, m_barCornerRadius, m_barCornerRadius).fill();
}

void QVSliderCell::drawKnob(const Rect& knobRect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    auto view = controlView();
    auto path = knobPath(m_knobStyle, view && view->isFlipped(), knobRect.size);
    if (!path)
        return;
    // The path is built at the origin and then moved to the knob rect.
    path->transformUsingAffineTransform(AffineTransform::translation(knobRect.origin.x, knobRect.origin.y));
    auto control = std::dynamic_pointer_cast<Control>(view);
    // A disabled control draws the knob in the disabled text colour instead of the knob colour.
    // The outline stays 1 pt black either way.
    context->setFillColor(control && !control->isEnabled() ? Color::disabledControlTextColor() : m_knobColor);
    path->fill();
    path->setLineWidth(1.0);
    context->setStrokeColor(Color::blackColor());
    path->stroke();
}

void QVSliderCell::drawTickMarks()
{
    const int n = numberOfTickMarks();
    // The two end marks are skipped, so fewer than three marks draw nothing. Five marks draw
    // indices 1, 2 and 3.
    if (n < 3)
        return;
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    // The first and last marks stand under the bar's ends and are left out.
    for (int i = 1; i <= n - 2; ++i) {
        const Rect r = rectOfTickMarkAtIndex(i);
        context->setFillColor(m_tickMarkColor);
        // Each mark keeps the x, y and width of its rect but is drawn 6 units tall.
        fillWithCurrentOperation({ r.origin.x, r.origin.y, r.size.width, 6 });
    }
}

} // namespace QRVKUI
