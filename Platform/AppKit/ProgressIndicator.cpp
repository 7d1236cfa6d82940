/*
 * Draws a progress indicator as a bar or a circle, from a clamped value and an animation phase.
 * Setters store state and ask for a redraw; draw reads only stored state, so it can run at any
 * time. A run-loop timer started by startAnimation calls advanceAnimation about 30 times a second,
 * stepping the phase one spoke, until stopAnimation or the indicator's destruction invalidates it.
 */
#include "Platform/AppKit/ProgressIndicator.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {
    // Spoke count of the spinning wheel, and the number of phase steps per turn.
    constexpr int spokes = 12;
}

ProgressIndicator::ProgressIndicator()
    : ProgressIndicator(Rect {})
{
}

ProgressIndicator::ProgressIndicator(const Rect& frame)
    : View(frame)
{
}

ProgressIndicator::ProgressIndicator(const Coder& coder)
    : View(coder)
{
    if (auto style = coder.decodeInteger("style")) {
        if (*style != 0 && *style != 1)
            coder.fail("property 'style': no progress indicator style " + std::to_string(*style));
        m_style = ProgressIndicatorStyle(*style);
    }
    if (auto indeterminate = coder.decodeBool("indeterminate"))
        m_indeterminate = *indeterminate;
    if (auto value = coder.decodeDouble("minValue"))
        m_minValue = *value;
    if (auto value = coder.decodeDouble("maxValue"))
        m_maxValue = *value;
    if (auto value = coder.decodeDouble("doubleValue"))
        m_value = std::clamp(*value, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
    if (auto displayed = coder.decodeBool("displayedWhenStopped"))
        m_displayedWhenStopped = *displayed;
}

ProgressIndicator::~ProgressIndicator()
{
    // Stops a still-running timer from ticking after the indicator is gone.
    if (m_timer)
        m_timer->invalidate();
}

void ProgressIndicator::setStyle(ProgressIndicatorStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    setNeedsDisplay(true);
}

void ProgressIndicator::setIndeterminate(bool indeterminate)
{
    if (indeterminate == m_indeterminate)
        return;
    m_indeterminate = indeterminate;
    setNeedsDisplay(true);
}

void ProgressIndicator::setMinValue(double value)
{
    m_minValue = value;
    // Re-clamps the current value into the new range; the redraw follows even when the value is
    // unchanged.
    setDoubleValue(m_value);
    setNeedsDisplay(true);
}

void ProgressIndicator::setMaxValue(double value)
{
    m_maxValue = value;
    setDoubleValue(m_value);
    setNeedsDisplay(true);
}

void ProgressIndicator::setDoubleValue(double value)
{
    // A NaN leaves the old value in place.
    if (std::isnan(value))
        return;
    // The bounds may be given in either order: min 100 and max 0 still clamp to 0 through 100.
    value = std::clamp(value, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
    if (value == m_value)
        return;
    m_value = value;
    setNeedsDisplay(true);
}

void ProgressIndicator::setDisplayedWhenStopped(bool displayed)
{
    m_displayedWhenStopped = displayed;
    setNeedsDisplay(true);
}

void ProgressIndicator::startAnimation()
{
    // A second start keeps the running timer.
    if (m_timer)
        return;
    // Needs the indicator to be owned by a shared_ptr; the weak capture lets it be destroyed while
    // the timer runs, after which the next tick invalidates the timer.
    std::weak_ptr<ProgressIndicator> weak = std::static_pointer_cast<ProgressIndicator>(shared_from_this());
    m_timer = RunLoopTimer::scheduledTimer(1.0 / 30, true, [weak](RunLoopTimer& timer) {
        auto view = weak.lock();
        if (!view) {
            timer.invalidate();
            return;
        }
        view->advanceAnimation();
    });
    setNeedsDisplay(true);
}

void ProgressIndicator::stopAnimation()
{
    if (!m_timer)
        return;
    m_timer->invalidate();
    m_timer.reset();
    setNeedsDisplay(true);
}

void ProgressIndicator::advanceAnimation()
{
    // Steps of 1/12, wrapping to 0 after twelve ticks.
    m_phase = std::fmod(m_phase + 1.0 / spokes, 1.0);
    setNeedsDisplay(true);
}

void ProgressIndicator::draw(const Rect&)
{
    auto* context = GraphicsContext::current();
    // Only a stopped indeterminate indicator can be hidden; a determinate one always draws.
    if (!context || (!isAnimating() && !m_displayedWhenStopped && m_indeterminate))
        return;
    const Rect b = bounds();
    const double span = m_maxValue - m_minValue;
    // A zero-width range draws as empty instead of dividing by zero; 25 in 0 through 100 gives
    // 0.25.
    const double fraction = span != 0 ? std::clamp((m_value - m_minValue) / span, 0.0, 1.0) : 0;
    if (m_style == ProgressIndicatorStyle::bar) {
        const Rect track { b.minX(), b.midY() - 3, b.width(), 6 };
        context->setFillColor(Color::controlColor());
        context->fillPath(Path::roundedRect(track, 3));
        context->setFillColor(Color::controlAccentColor());
        if (m_indeterminate) {
            // A block a third of the track wide that sweeps along it.
            const double width = track.width() / 3;
            // The block starts one width left of the track and ends at its right end, so at phase
            // 0 it lies wholly outside and the intersection leaves nothing to draw.
            const double x = track.minX() + m_phase * (track.width() + width) - width;
            const auto block = Rect { x, track.minY(), width, track.height() }.intersection(track);
            if (block && !block->isEmpty())
                context->fillPath(Path::roundedRect(*block, 3));
        } else if (fraction > 0) {
            context->fillPath(Path::roundedRect({ track.minX(), track.minY(), track.width() * fraction, 6 }, 3));
        }
        return;
    }
    const double radius = std::min(b.width(), b.height()) / 2 - 1;
    const Point centre { b.midX(), b.midY() };
    // Bounds two points or smaller on their shorter side draw nothing.
    if (radius <= 0)
        return;
    if (!m_indeterminate) {
        // A ring with a pie for the value.
        const Rect circle { centre.x - radius, centre.y - radius, radius * 2, radius * 2 };
        context->setStrokeColor(Color::grayColor());
        context->strokePath(Path::ellipse(circle), {});
        if (fraction > 0) {
            Path pie;
            pie.moveTo(centre);
            // About 48 segments for a full circle, never fewer than 2; 0.5 gives 24.
            const int steps = std::max(2, int(fraction * 48));
            for (int i = 0; i <= steps; ++i) {
                const double angle = std::numbers::pi / 2 - fraction * 2 * std::numbers::pi * i / steps;
                pie.lineTo({ centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle) });
            }
            pie.closeSubpath();
            context->setFillColor(Color::controlAccentColor());
            context->fillPath(pie);
        }
        return;
    }
    // The modulo folds a phase that rounds to 12 back to spoke 0.
    const int lead = int(std::lround(m_phase * spokes)) % spokes;
    for (int i = 0; i < spokes; ++i) {
        const double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * i / spokes;
        // Zero for the leading spoke, alpha 1.0; the spoke just after it has age 11 and alpha
        // 0.23. A stopped wheel draws every spoke at 0.35.
        const int age = (lead - i + spokes) % spokes;
        const double alpha = isAnimating() ? 1.0 - 0.07 * age : 0.35;
        const Point inner { centre.x + radius * 0.45 * std::cos(angle), centre.y + radius * 0.45 * std::sin(angle) };
        const Point outer { centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle) };
        Path spoke;
        spoke.moveTo(inner);
        spoke.lineTo(outer);
        context->setStrokeColor(Color::grayColor().withAlphaComponent(alpha));
        qt::StrokeStyle style;
        style.width = std::max(1.5, radius / 6);
        style.cap = qt::LineCap::round;
        context->strokePath(spoke, style);
    }
}

} // namespace platform
