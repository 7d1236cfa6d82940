/*
 * Implements a two-arrow control that steps its value by an increment within the control's minimum
 * and maximum, either wrapping round or stopping at the ends. A click on an arrow steps at once
 * and sends the action. It then tracks the mouse in a local event loop until the button is
 * released. While the pointer stays on the pressed arrow, periodic events posted by a repeating
 * run-loop timer step it again. Drawing highlights the pressed arrow using the flipped state of
 * the view.
 */
#include "Platform/AppKit/Stepper.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

Stepper::Stepper()
    : Stepper(Rect {})
{
}

Stepper::Stepper(const Rect& frame)
    : Control(frame)
{
    // A new stepper runs from 0 to 59, starting at 0.
    setMinValue(0);
    setMaxValue(59);
    setDoubleValue(0);
}

Stepper::Stepper(const Coder& coder)
    : Control(coder)
{
    if (!coder.containsValueForKey("maxValue"))
        setMaxValue(59);
    if (auto increment = coder.decodeDouble("increment"))
        m_increment = *increment;
    if (auto wraps = coder.decodeBool("valueWraps"))
        m_valueWraps = *wraps;
    if (auto autorepeat = coder.decodeBool("autorepeat"))
        m_autorepeat = *autorepeat;
}

void Stepper::setAutorepeatTiming(double delay, double interval)
{
    // Zero, negative and NaN values all fail these tests, and the old timing stays.
    if (!(delay > 0) || !(interval > 0))
        return;
    m_autorepeatDelay = delay;
    m_autorepeatInterval = interval;
}

void Stepper::step(int direction)
{
    const double low = minValue();
    const double high = maxValue();
    double value = doubleValue() + direction * m_increment;
    // Overshooting jumps to the other end rather than carrying the excess: with range 0 to 59,
    // increment 1 and value 59, a step up gives 0 when wrapping and 59 otherwise.
    if (value > high)
        value = m_valueWraps ? low : high;
    else if (value < low)
        value = m_valueWraps ? high : low;
    setDoubleValue(value);
    setNeedsDisplay(true);
}

bool Stepper::performKeyboardStep(int direction, bool vertical)
{
    // Horizontal arrow keys are declined, leaving them to other handlers.
    if (!vertical)
        return false;
    step(direction);
    sendOwnAction();
    return true;
}

int Stepper::arrowAt(Point point) const
{
    const Rect b = bounds();
    if (!b.contains(point))
        return 0;
    // The up arrow is the visual upper half.
    const bool upper = isFlipped() ? point.y < b.midY() : point.y >= b.midY();
    return upper ? +1 : -1;
}

void Stepper::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    // A strong reference keeps the stepper alive during the tracking loop, even if an action
    // removes it from its window.
    auto self = std::static_pointer_cast<Stepper>(shared_from_this());
    const int arrow = arrowAt(convertPointFromView(event.locationInWindow(), nullptr));
    if (arrow == 0)
        return;
    m_pressed = arrow;
    step(arrow);
    sendOwnAction();

    // Periodic events while the mouse is held: the first after the delay, then at the interval.
    auto app = Application::shared();
    auto window = this->window();
    const int windowNumber = window ? window->windowNumber() : 0;
    std::shared_ptr<RunLoopTimer> repeater;
    if (m_autorepeat)
        repeater = RunLoopTimer::scheduledTimer(m_autorepeatInterval, true, [app, windowNumber](RunLoopTimer&) {
            app->postEvent(
                Event::otherEvent(EventType::periodic, {}, {}, Event::uptime(), windowNumber, 0, 0, 0), false);
        });
    if (repeater)
        repeater->setFireDate(DispatchTime::now() + m_autorepeatDelay);

    bool inside = true;
    const auto mask = EventType::leftMouseDragged | EventType::leftMouseUp | EventType::periodic;
    for (;;) {
        // Each wait is bounded at 60 seconds; a timeout returns no event and ends tracking just as
        // a mouse-up does.
        auto next = app->nextEvent(mask, DispatchTime::now() + 60);
        if (!next || next->type() == EventType::leftMouseUp)
            break;
        if (next->type() == EventType::leftMouseDragged) {
            // Leaving the arrow drops the highlight and pauses repeats; returning to it resumes
            // them.
            inside = arrowAt(convertPointFromView(next->locationInWindow(), nullptr)) == arrow;
            m_pressed = inside ? arrow : 0;
            setNeedsDisplay(true);
            continue;
        }
        // A periodic event repeats the step while the pointer stays on the arrow.
        if (m_autorepeat && inside) {
            step(arrow);
            sendOwnAction();
        }
    }
    if (repeater)
        repeater->invalidate();
    m_pressed = 0;
    setNeedsDisplay(true);
}

void Stepper::draw(const Rect&)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    const Rect b = bounds().insetBy(0.5, 0.5);
    const double half = b.height() / 2;
    const Rect lower { b.minX(), b.minY(), b.width(), half };
    const Rect upper { b.minX(), b.minY() + half, b.width(), half };
    // In a flipped view the lower-y half is on top on screen, so the halves swap roles.
    const Rect& visualUp = isFlipped() ? lower : upper;
    const Rect& visualDown = isFlipped() ? upper : lower;
    context->setFillColor(Color::controlColor());
    context->fillPath(Path::roundedRect(b, 4));
    auto arrow = [&](const Rect& r, bool up, bool pressed) {
        if (pressed) {
            context->setFillColor(Color::selectedControlColor());
            context->fillRect(r.insetBy(1, 1));
        }
        // The triangle is half as wide as the shorter side of its half. Its tip and base sit a
        // quarter of that width either side of the centre.
        const double w = std::min(r.width(), r.height()) * 0.5;
        // Tip above base on screen means larger y in y-up coordinates and smaller y in flipped
        // ones.
        const double tipY = (up != isFlipped()) ? r.midY() + w / 4 : r.midY() - w / 4;
        const double baseY = (up != isFlipped()) ? r.midY() - w / 4 : r.midY() + w / 4;
        Path triangle;
        triangle.moveTo({ r.midX() - w / 2, baseY });
        triangle.lineTo({ r.midX(), tipY });
        triangle.lineTo({ r.midX() + w / 2, baseY });
        triangle.closeSubpath();
        context->setFillColor(isEnabled() ? Color::controlTextColor() : Color::disabledControlTextColor());
        context->fillPath(triangle);
    };
    arrow(visualUp, true, m_pressed > 0);
    arrow(visualDown, false, m_pressed < 0);
    context->setFillColor(Color::grayColor());
    // A 1-point grey line across the middle separates the two arrows.
    context->fillRect({ b.minX() + 2, b.midY() - 0.5, b.width() - 4, 1 });
    context->setStrokeColor(Color::grayColor());
    context->strokePath(Path::roundedRect(b, 4), {});
}

} // namespace platform
