/*
 * Keeps a scroll position (0...1) and a knob proportion, and derives the knob's rectangle from
 * both together with the track length. mouseDown records where the knob was grabbed, mouseDragged
 * turns the pointer position into a new value, and mouseUp ends the drag. moveTo stores each value
 * and tells the enclosing scroll view to follow it. A negative m_grabOffset means no drag is under
 * way.
 */
#include "Platform/AppKit/Scroller.hpp"

#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/Graphics/BezierPath.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>

namespace platform {

namespace {
    // The smallest knob length along the track, applied before the 2-point insets at each end.
    constexpr double minimumKnobLength = 18;
}

Scroller::Scroller()
    : Scroller(Rect())
{
}

Scroller::Scroller(const Rect& frame)
    : View(frame)
{
}

// Values are clamped to 0...1, and a redraw is requested only on a real change; the same holds for
// the proportion and the enabled flag below.
void Scroller::setDoubleValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (m_value == value)
        return;
    m_value = value;
    setNeedsDisplay(true);
}

void Scroller::setKnobProportion(double proportion)
{
    proportion = std::clamp(proportion, 0.0, 1.0);
    if (m_knobProportion == proportion)
        return;
    m_knobProportion = proportion;
    setNeedsDisplay(true);
}

void Scroller::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    setNeedsDisplay(true);
}

Rect Scroller::knobRect() const
{
    const double track = trackLength();
    // A 300-point track with a proportion of 0.02 would give a 6-point knob, which is raised to
    // 18; the knob then starts at (300 - 18) × value. The knob is inset 2 points at its ends and 3
    // at its sides.
    const double length = std::min(track, std::max(minimumKnobLength, track * m_knobProportion));
    const double start = (track - length) * m_value;
    const Rect b = bounds();
    return isVertical() ? Rect(b.minX() + 3, start + 2, b.width() - 6, length - 4)
                        : Rect(start + 2, b.minY() + 3, length - 4, b.height() - 6);
}

void Scroller::draw(const Rect&)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(Color::calibratedWhite(0.5, 0.12));
    context->fillRect(bounds());
    // A proportion of 1 means everything is visible, so only the track is drawn.
    if (!m_enabled || m_knobProportion >= 1)
        return;
    const Rect knob = knobRect();
    const double radius = std::min(knob.width(), knob.height()) / 2;
    context->setFillColor(Color::calibratedWhite(0.5, 0.75));
    BezierPath::roundedRect(knob, radius, radius).fill();
}

void Scroller::moveTo(double value)
{
    setDoubleValue(value);
    if (auto scrollView = enclosingScrollView())
        scrollView->scrollerDidMove(*this);
}

void Scroller::mouseDown(const Event& event)
{
    if (!m_enabled || m_knobProportion >= 1)
        return;
    const Point local = convertPointFromView(event.locationInWindow(), nullptr);
    const Rect knob = knobRect();
    const double knobStart = isVertical() ? knob.minY() : knob.minX();
    const double knobLength = isVertical() ? knob.height() : knob.width();
    // A press on the knob keeps the pointer's offset inside it, so the knob does not jump under
    // the pointer.
    if (along(local) >= knobStart && along(local) <= knobStart + knobLength) {
        m_grabOffset = along(local) - knobStart;
        return;
    }
    // A click in the track jumps the knob's middle there, and the drag goes on from the middle.
    m_grabOffset = knobLength / 2;
    mouseDragged(event);
}

void Scroller::mouseDragged(const Event& event)
{
    if (m_grabOffset < 0)
        return;
    const Point local = convertPointFromView(event.locationInWindow(), nullptr);
    const Rect knob = knobRect();
    // The 4 points of end insets are added back and the 2-point start inset is taken off again.
    // With a 300-point track and a 56-point drawn knob, room is 300 - 60 = 240, so a pointer at
    // 122 with offset 0 gives (122 - 0 - 2) / 240 = 0.5.
    const double knobLength = (isVertical() ? knob.height() : knob.width()) + 4;
    const double room = trackLength() - knobLength;
    if (room <= 0)
        return;
    moveTo((along(local) - m_grabOffset - 2) / room);
}

void Scroller::mouseUp(const Event&)
{
    // Ends the drag, so later drag events are ignored until the next press.
    m_grabOffset = -1;
}

} // namespace platform
