/*
 * The slider cell converts between a value and a position: valueFraction places the knob, knobRect
 * and rectOfTickMarkAtIndex spread knob centres and marks over the bounds minus one knob
 * thickness, and valueForPoint inverts that mapping for tracking. All geometry reads the control
 * view's bounds, which are empty without a view, so the slider adopts its cell when it joins a
 * superview and again on mouse-down. The slider feeds mouse drags through trackTo and keys through
 * moveByKeyboard; both write the value, redraw, and decide when the action goes out.
 */
#include "Platform/AppKit/Slider.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
    // The bar's width across its length; marks are tickLength long and sit one point off the bar.
    constexpr double barThickness = 4;
    constexpr double tickLength = 4;
} // namespace

// A fresh cell covers 0 to 1, starts at 0 and sends its action on every change while dragged.
SliderCell::SliderCell()
{
    setMinValue(0);
    setMaxValue(1);
    setDoubleValue(0);
    setContinuous(true);
}

// Only keys present in the archive change the cell; a tick count outside 0 to 10000 is reported to
// the coder.
void SliderCell::decode(const Coder& coder)
{
    Cell::decode(coder);
    if (auto vertical = coder.decodeBool("vertical"))
        setVertical(*vertical);
    if (auto count = coder.decodeInteger("numberOfTickMarks")) {
        if (*count < 0 || *count > 10000)
            coder.fail("property 'numberOfTickMarks': out of range " + std::to_string(*count));
        setNumberOfTickMarks(int(*count));
    }
    if (auto only = coder.decodeBool("allowsTickMarkValuesOnly"))
        setAllowsTickMarkValuesOnly(*only);
}

void SliderCell::takeStateFrom(const SliderCell& other)
{
    setMinValue(other.minValue());
    setMaxValue(other.maxValue());
    setObjectValue(other.objectValue());
    setVertical(other.isVertical());
    setNumberOfTickMarks(other.numberOfTickMarks());
    setAllowsTickMarkValuesOnly(other.allowsTickMarkValuesOnly());
    setContinuous(other.isContinuous());
    setEnabled(other.isEnabled());
}

// For example, a range of 10 to 30 with value 15 gives 0.25; values outside the range give a
// fraction below 0 or above 1.
double SliderCell::valueFraction() const
{
    const double span = maxValue() - minValue();
    // An empty range puts the knob at the start rather than dividing by zero.
    if (span == 0 || !std::isfinite(span))
        return 0;
    return (doubleValue() - minValue()) / span;
}

// Marks are spaced evenly with the ends on both limits: 5 marks over 0 to 1 put index 2 at 0.5;
// the index is not range-checked.
double SliderCell::tickMarkValueAtIndex(int index) const
{
    const int n = m_numberOfTickMarks;
    if (n <= 1)
        return minValue();
    return minValue() + (maxValue() - minValue()) * double(index) / double(n - 1);
}

// With 5 marks over 0 to 1 the step is 0.25, so 0.6 gives 2.4, rounds to index 2 and snaps to 0.5;
// values beyond the range clamp to the end marks.
double SliderCell::closestTickMarkValueToValue(double value) const
{
    const int n = m_numberOfTickMarks;
    const double span = maxValue() - minValue();
    if (n < 1 || span == 0)
        return value;
    if (n == 1)
        return minValue();
    const double step = span / double(n - 1);
    const double index = std::clamp(std::round((value - minValue()) / step), 0.0, double(n - 1));
    return tickMarkValueAtIndex(int(index));
}

Rect SliderCell::controlBounds() const
{
    auto view = controlView();
    return view ? view->bounds() : Rect {};
}

bool SliderCell::controlIsFlipped() const
{
    auto view = controlView();
    return view && view->isFlipped();
}

// The bar shifts by tickLength / 2 + 1 (3 points) away from the side that holds the marks.
Rect SliderCell::barRect(bool flipped) const
{
    const Rect b = controlBounds();
    const bool marks = m_numberOfTickMarks > 0;
    if (m_vertical) {
        // Marks take room on their side; the bar moves away from them.
        double x = b.midX() - barThickness / 2;
        if (marks)
            x += (m_tickMarkPosition == TickMarkPosition::below ? -1 : 1) * (tickLength / 2 + 1);
        return { x, b.minY(), barThickness, b.height() };
    }
    double y = b.midY() - barThickness / 2;
    if (marks) {
        // Below means towards the visual bottom.
        const double away = m_tickMarkPosition == TickMarkPosition::below ? 1 : -1;
        y += (flipped ? -away : away) * (tickLength / 2 + 1);
    }
    return { b.minX(), y, b.width(), barThickness };
}

// The knob's travel is the length minus its thickness so it stays inside the bounds: width 114,
// thickness 14 and fraction 0.5 put its left edge at minX + 50.
Rect SliderCell::knobRect(bool flipped) const
{
    const Rect b = controlBounds();
    const Rect bar = barRect(flipped);
    const double thickness = knobThickness();
    const double f = std::clamp(valueFraction(), 0.0, 1.0);
    if (m_vertical)
        return { bar.midX() - thickness / 2, b.minY() + f * (b.height() - thickness), thickness, thickness };
    return { b.minX() + f * (b.width() - thickness), bar.midY() - thickness / 2, thickness, thickness };
}

// Each mark is centred where the knob's centre sits for that mark's value; a single mark sits
// halfway along.
Rect SliderCell::rectOfTickMarkAtIndex(int index) const
{
    const int n = m_numberOfTickMarks;
    if (index < 0 || index >= n)
        return {};
    const Rect b = controlBounds();
    const bool flipped = controlIsFlipped();
    const Rect bar = barRect(flipped);
    const double thickness = knobThickness();
    const double t = n == 1 ? 0.5 : double(index) / double(n - 1);
    if (m_vertical) {
        const double y = b.minY() + thickness / 2 + t * (b.height() - thickness);
        const double x = m_tickMarkPosition == TickMarkPosition::below ? bar.maxX() + 1 : bar.minX() - 1 - tickLength;
        return { x, y - 0.5, tickLength, 1 };
    }
    const double x = b.minX() + thickness / 2 + t * (b.width() - thickness);
    // Below in an unflipped view means smaller y, so the mark goes under bar.minY; flipping swaps
    // the side.
    const bool towardsMaxY = (m_tickMarkPosition == TickMarkPosition::below) == flipped;
    const double y = towardsMaxY ? bar.maxY() + 1 : bar.minY() - 1 - tickLength;
    return { x - 0.5, y, 1, tickLength };
}

// The inverse of knob placement: with width 114 and thickness 14, x = 57 gives (57 - 7) / 100 =
// 0.5. With no travel the minimum is returned.
double SliderCell::valueForPoint(Point point) const
{
    const Rect b = controlBounds();
    const double thickness = knobThickness();
    const double travel = (m_vertical ? b.height() : b.width()) - thickness;
    const double along = m_vertical ? point.y - b.minY() : point.x - b.minX();
    double f = travel > 0 ? std::clamp((along - thickness / 2) / travel, 0.0, 1.0) : 0;
    if (m_vertical && controlIsFlipped())
        f = 1 - f;
    double value = minValue() + f * (maxValue() - minValue());
    if (m_tickValuesOnly)
        value = closestTickMarkValueToValue(value);
    return value;
}

// The knob is drawn last so it covers the bar and any mark under it.
void SliderCell::drawWithFrame(const Rect&, View&)
{
    if (!GraphicsContext::current())
        return;
    const bool flipped = controlIsFlipped();
    drawBar(barRect(flipped), flipped);
    if (m_numberOfTickMarks > 0)
        drawTickMarks();
    drawKnob(knobRect(flipped));
}

// The filled part runs from the bar's start to the knob's centre, in the accent colour only when
// enabled.
void SliderCell::drawBar(const Rect& rect, bool)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(Color::controlColor());
    context->fillPath(Path::roundedRect(rect, 2));
    Rect active = rect;
    const Rect knob = knobRect(controlIsFlipped());
    if (m_vertical)
        active.size.height = std::max(0.0, knob.midY() - rect.minY());
    else
        active.size.width = std::max(0.0, knob.midX() - rect.minX());
    context->setFillColor(isEnabled() ? Color::controlAccentColor() : Color::grayColor());
    context->fillPath(Path::roundedRect(active, 2));
}

void SliderCell::drawKnob(const Rect& knobRect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    // Inset by half a point so the one-point stroke stays inside the knob rectangle.
    const Path knob = Path::ellipse(knobRect.insetBy(0.5, 0.5));
    context->setFillColor(isEnabled() ? Color::whiteColor() : Color::controlColor());
    context->fillPath(knob);
    context->setStrokeColor(Color::grayColor());
    context->strokePath(knob, {});
}

void SliderCell::drawTickMarks()
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(Color::grayColor());
    for (int i = 0; i < m_numberOfTickMarks; ++i)
        context->fillRect(rectOfTickMarkAtIndex(i));
}

Slider::Slider()
    : Slider(Rect {})
{
}

Slider::Slider(const Rect& frame)
    : Control(frame, std::make_shared<SliderCell>())
{
}

Slider::Slider(const Coder& coder)
    : Control(coder, std::make_shared<SliderCell>())
{
}

Slider::Slider(const Rect& frame, std::shared_ptr<SliderCell> cell)
    : Control(frame, std::move(cell))
{
}

Slider::Slider(const Coder& coder, std::shared_ptr<SliderCell> cell)
    : Control(coder, std::move(cell))
{
}

SliderCell& Slider::sliderCell() const
{
    if (auto* cell = dynamic_cast<SliderCell*>(this->cell().get()))
        return *cell;
    // Another kind of cell was set: reads give a slider cell's defaults.
    static SliderCell fallback;
    return fallback;
}

void Slider::setVertical(bool vertical)
{
    sliderCell().setVertical(vertical);
    setNeedsDisplay(true);
}

void Slider::setNumberOfTickMarks(int count)
{
    sliderCell().setNumberOfTickMarks(count);
    setNeedsDisplay(true);
}

// The window point is converted into this view's coordinates first; the result tells the caller
// whether to send the action.
bool Slider::trackTo(Point locationInWindow)
{
    const double value = sliderCell().valueForPoint(convertPointFromView(locationInWindow, nullptr));
    if (value == doubleValue())
        return false;
    setDoubleValue(value);
    setNeedsDisplay(true);
    return true;
}

void Slider::viewDidMoveToSuperview()
{
    Control::viewDidMoveToSuperview();
    // The cell's geometry needs its view from the start, not only once drawn.
    adoptCell();
}

// m_tracking stays true while actions run during the drag, so handlers can ask isTracking; a
// non-continuous slider sends once after the drag if any step changed the value.
void Slider::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    adoptCell();
    // The action may take the slider out of its window; keep it alive to the end of the drag.
    auto self = std::static_pointer_cast<Slider>(shared_from_this());
    m_tracking = true;
    setHighlighted(true);
    bool changed = trackTo(event.locationInWindow());
    if (changed && isContinuous())
        sendOwnAction();
    auto app = Application::shared();
    const auto mask = EventType::leftMouseDragged | EventType::leftMouseUp;
    for (;;) {
        // A mouse-up that never comes (a lost grab) ends the drag after a while.
        auto next = app->nextEvent(mask, DispatchTime::now() + 60);
        if (!next)
            break;
        const bool moved = trackTo(next->locationInWindow());
        changed = changed || moved;
        if (moved && isContinuous())
            sendOwnAction();
        if (next->type() == EventType::leftMouseUp)
            break;
    }
    setHighlighted(false);
    m_tracking = false;
    if (!isContinuous() && changed)
        sendOwnAction();
    trackingDidEnd();
}

// A range of 0 to 100 with 5 marks steps by 25; without marks it steps by 5.
double Slider::keyboardIncrement() const
{
    const double range = maxValue() - minValue();
    const int ticks = numberOfTickMarks();
    return ticks > 1 ? range / (ticks - 1) : range / 20;
}

// Clamping with min and max of the two limits keeps this working when the maximum is below the
// minimum; snapping happens only with more than one mark.
void Slider::moveByKeyboard(double value)
{
    const double low = minValue();
    const double high = maxValue();
    value = std::clamp(value, std::min(low, high), std::max(low, high));
    if (numberOfTickMarks() > 1 && allowsTickMarkValuesOnly())
        value = sliderCell().closestTickMarkValueToValue(value);
    if (value != doubleValue()) {
        setDoubleValue(value);
        setNeedsDisplay(true);
        sendOwnAction();
    }
}

bool Slider::performKeyboardStep(int step, bool)
{
    moveByKeyboard(doubleValue() + step * keyboardIncrement());
    return true;
}

bool Slider::performKeyboardLimit(bool toMaximum)
{
    moveByKeyboard(toMaximum ? maxValue() : minValue());
    return true;
}

// A page is the larger of a tenth of the range and a step: 0 to 100 without marks gives 10, with 3
// marks gives 50.
bool Slider::performKeyboardPage(int direction)
{
    const double increment = keyboardIncrement();
    const double page
        = std::abs((maxValue() - minValue()) / 10) > std::abs(increment) ? (maxValue() - minValue()) / 10 : increment;
    moveByKeyboard(doubleValue() + direction * page);
    return true;
}

// Runs after the final action of the drag, so the handler sees the settled value.
void Slider::trackingDidEnd()
{
    if (m_trackingEnded)
        m_trackingEnded(*this);
}

} // namespace platform
