/*
 * Draws and drives a rotary control built from four shape layers stacked on one backing layer. The
 * value is stored as a fraction of the range (m_normalizedValue), and value() rebuilds it from the
 * bounds. Drags, keyboard steps, the bound setters and the coder constructor all end in setValue,
 * which clamps, updates the optional label and redraws the progress and indicator layers at once.
 * User changes then post the action through sendActionAsync. Each layer's geometry is recomputed
 * from the smaller side of the bounds, so initialize must create the layers before anything is
 * drawn.
 */
#include "VURIV/Controls/Knob/Knob.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {

    constexpr double pi = std::numbers::pi;

    Point rotated(Point p, double angle)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        // Standard counter-clockwise rotation in the view's own axes; because the view is flipped
        // (y grows downward), a positive angle turns clockwise on screen.
        return { p.x * c - p.y * s, p.x * s + p.y * c };
    }

    // The shortest text that reads back as the same single-precision number, with a fractional
    // part on whole numbers.
    std::string shortestText(float value)
    {
        char buffer[64];
        // std::to_chars with no format or precision gives the shortest round-trip form, e.g. 0.1f
        // gives "0.1", not "0.100000001".
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (error != std::errc())
            return "nan";
        std::string text(buffer, end);
        // For example, 3.0f gives "3" and becomes "3.0". "1e+20" already has an 'e', and "inf" is
        // not finite, so both stay as they are.
        if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
            text += ".0";
        return text;
    }

} // namespace

Knob::Knob(const Rect& frame)
    : Control(frame)
{
    initialize();
}

Knob::Knob(const Coder& coder)
    : Control(coder)
{
    initialize();
    // A bound beyond single precision would become infinite.
    auto bound = [&](const char* key) -> std::optional<float> {
        // A value that is finite as a double but too large for a float, e.g. 1e300, is reported
        // here. It then reaches the setter as an infinite float, and the setter refuses it.
        auto value = coder.decodeDouble(key);
        if (value && !std::isfinite(float(*value)))
            coder.fail(
                std::string("property '") + key + "': " + Log::detail::describeDouble(*value) + " is out of range");
        return value ? std::optional<float>(float(*value)) : std::nullopt;
    };
    if (auto value = bound("minimumValue"))
        setMinimumValue(*value);
    if (auto value = bound("maximumValue"))
        setMaximumValue(*value);
    // The value is decoded after both bounds, so it is clamped into the decoded range and not into
    // the default 0–1.
    if (auto value = coder.decodeDouble("value"))
        setValue(float(*value));
    if (auto count = coder.decodeInteger("tickCount")) {
        if (*count < 0 || *count > 1000)
            coder.fail("property 'tickCount': out of range " + std::to_string(*count));
        setTickCount(int(*count));
    }
}

Knob::~Knob()
{
    // Cancels a pending name restore. Its closure holds only weak references, so it could not
    // reach this knob anyway.
    if (m_restorationTimer)
        m_restorationTimer->invalidate();
}

void Knob::initialize()
{
    // The platform's dark grey: white at one third.
    m_trackColor = Color::calibratedWhite(1.0 / 3.0, 1);
    m_progressColor = Color::deviceRGB(1, 0.575, 0, 1);
    m_indicatorColor = Color::deviceRGB(1, 0.575, 0, 1);
    m_tickColor = Color::blackColor();
    // Together these span 3π/2 (270°). In flipped coordinates, −5π/4 points down-left and π/4
    // points down-right, which leaves the gap at the bottom.
    m_startAngle = -5 * pi / 4;
    m_endAngle = pi / 4;
    // A serial queue that targets the main queue, so queued actions run in order, on the main
    // thread, after the current event returns.
    m_updateQueue = DispatchQueue::make(
        "KnobUpdates", DispatchQoS::userInteractive(), DispatchQueue::Attributes::serial, DispatchQueue::main());
    setTag(-1);

    setWantsLayer(true);
    // A backing layer that keeps its four shape layers filling it.
    auto backing = std::make_shared<ShapeLayer>();
    backing->setFillColor(std::nullopt);
    backing->setLayoutManager(std::make_shared<FillLayoutManager>());
    // The layout manager resizes the four shape layers with the backing layer, so their paths can
    // be drawn in the view's bounds coordinates.
    setLayer(backing);
    backing->setBackgroundColor(Color::clearColor());
    for (auto& shape : m_layers) {
        shape = std::make_shared<ShapeLayer>();
        backing->addSublayer(shape);
        shape->setFillColor(Color::clearColor());
        shape->setBackgroundColor(Color::clearColor());
        shape->setAllowsEdgeAntialiasing(true);
        shape->setLineCap(qt::LineCap::round);
        shape->setStrokeStart(0);
    }
    layer(LayerKind::track)->setStrokeEnd(1);
    // Progress starts empty. setValue and display set its start and end as fractions of the arc
    // path's length.
    layer(LayerKind::progress)->setStrokeEnd(0);
    layer(LayerKind::indicator)->setStrokeEnd(1);
    setEnabled(true);
    // Must come after the layers exist, because display dereferences them.
    setNeedsDisplayAll();
}

const std::shared_ptr<ShapeLayer>& Knob::layer(LayerKind kind) const
{
    // Bottom to top: track, ticks, progress, indicator.
    switch (kind) {
    case LayerKind::track:
        // The array is stored in z-order (track, ticks, progress, indicator), unlike the enum's
        // order. m_redraws is indexed by the enum, not by this array.
        return m_layers[0];
    case LayerKind::ticks:
        return m_layers[1];
    case LayerKind::progress:
        return m_layers[2];
    case LayerKind::indicator:
        break;
    }
    return m_layers[3];
}

// Recomputing a path is cheap, so a marked layer is redrawn at once.
void Knob::setNeedsDisplay(LayerKind kind)
{
    display(*layer(kind));
}

void Knob::setNeedsDisplayAll()
{
    for (auto kind : { LayerKind::track, LayerKind::ticks, LayerKind::progress, LayerKind::indicator })
        setNeedsDisplay(kind);
}

// The bounds must stay finite and apart, with a finite width between them. The push leaves the
// other bound one unit away, or at the next representable number where one unit is lost to rounding
// (from 2^24 on), and sets it directly: the two setters never call each other.
void Knob::setMinimumValue(float value)
{
    float maximum = m_maximumValue;
    if (std::isfinite(value) && maximum <= value)
        maximum = value + 1 > value ? value + 1 : std::nextafter(value, std::numeric_limits<float>::infinity());
    if (!std::isfinite(value) || !std::isfinite(maximum - value)) {
        Log::error("Knob: minimumValue " + Log::detail::describeDouble(value) + " refused");
        return;
    }
    const float old = m_minimumValue;
    m_minimumValue = value;
    // Example: range 0–1, value 0.5, setMinimumValue(5). The maximum is pushed to 6, the first
    // setValue clamps to 5 (normalized 0), and the second rebuilds 0 + 0 × 6 = 0, which clamps to
    // 5 again.
    if (maximum != m_maximumValue) {
        // What the maximum's own change does: keep the value in the range it leaves.
        const float oldMaximum = m_maximumValue;
        m_maximumValue = maximum;
        setValue(m_minimumValue + m_normalizedValue * (oldMaximum - m_minimumValue));
    }
    // Rebuilds the value from the old bounds and the unchanged fraction, so it stays put unless
    // clamped. Example: range 0–10, value 3, new minimum 2 keeps 3 (fraction 0.125); new minimum 4
    // clamps to 4.
    setValue(old + m_normalizedValue * (m_maximumValue - old));
}

void Knob::setMaximumValue(float value)
{
    float minimum = m_minimumValue;
    if (std::isfinite(value) && value <= minimum)
        minimum = value - 1 < value ? value - 1 : std::nextafter(value, -std::numeric_limits<float>::infinity());
    // Also refuses spans that overflow, e.g. minimum −3e38 with maximum 3e38, whose difference
    // exceeds the float maximum.
    if (!std::isfinite(value) || !std::isfinite(value - minimum)) {
        Log::error("Knob: maximumValue " + Log::detail::describeDouble(value) + " refused");
        return;
    }
    const float old = m_maximumValue;
    m_maximumValue = value;
    if (minimum != m_minimumValue) {
        const float oldMinimum = m_minimumValue;
        m_minimumValue = minimum;
        setValue(oldMinimum + m_normalizedValue * (m_maximumValue - oldMinimum));
    }
    setValue(m_minimumValue + m_normalizedValue * (old - m_minimumValue));
}

double Knob::travelDistance() const
{
    return std::min(bounds().width(), bounds().height());
}

#define MUV_KNOB_LOOK(Type, setter, member, kind)                                                                      \
    void Knob::setter(Type value)                                                                                      \
    {                                                                                                                  \
        member = value;                                                                                                \
        setNeedsDisplay(LayerKind::kind);                                                                              \
    }

// Each generated setter stores the field and redraws only the one layer that reads it.
MUV_KNOB_LOOK(double, setTrackWidthFactor, m_trackWidthFactor, track)
MUV_KNOB_LOOK(Color, setTrackColor, m_trackColor, track)
MUV_KNOB_LOOK(double, setProgressWidthFactor, m_progressWidthFactor, progress)
MUV_KNOB_LOOK(Color, setProgressColor, m_progressColor, progress)
MUV_KNOB_LOOK(double, setIndicatorWidthFactor, m_indicatorWidthFactor, indicator)
MUV_KNOB_LOOK(Color, setIndicatorColor, m_indicatorColor, indicator)
MUV_KNOB_LOOK(double, setIndicatorLineLength, m_indicatorLineLength, indicator)
MUV_KNOB_LOOK(double, setTickLineOffset, m_tickLineOffset, ticks)
MUV_KNOB_LOOK(double, setTickLineLength, m_tickLineLength, ticks)
MUV_KNOB_LOOK(double, setTickLineWidth, m_tickLineWidth, ticks)
MUV_KNOB_LOOK(Color, setTickColor, m_tickColor, ticks)
#undef MUV_KNOB_LOOK

void Knob::setTickCount(int count)
{
    m_tickCount = std::max(0, count);
    setNeedsDisplay(LayerKind::ticks);
}

void Knob::setStartAngle(double radians)
{
    m_startAngle = radians;
    // Indicator and ticks read the angles. The track arc does not, since arcPath always spans 135°
    // to 405°.
    setNeedsDisplayAll();
}

void Knob::setEndAngle(double radians)
{
    m_endAngle = radians;
    setNeedsDisplayAll();
}

Color Knob::backgroundColor() const
{
    // Qualified, because Knob::layer(LayerKind) hides the base's layer() overloads. This is the
    // backing layer, not one of the four shapes.
    auto own = Control::layer();
    return own && own->backgroundColor() ? *own->backgroundColor() : Color::clearColor();
}

void Knob::setBackgroundColor(Color color)
{
    if (auto own = Control::layer())
        own->setBackgroundColor(color);
}

float Knob::value() const
{
    return m_minimumValue + m_normalizedValue * (m_maximumValue - m_minimumValue);
}

void Knob::setValue(float value)
{
    // NaN fails the first comparison and becomes the minimum.
    float clamped = m_minimumValue <= value ? value : m_minimumValue;
    clamped = clamped < m_maximumValue ? clamped : m_maximumValue;
    // Only this fraction is stored. With range 0–10 and value 3 it holds 0.3, and value() returns
    // 0 + 0.3 × 10.
    m_normalizedValue = (clamped - m_minimumValue) / (m_maximumValue - m_minimumValue);
    // Any value change during the persistence delay cancels the pending name restore, so the label
    // keeps showing the value.
    if (m_restorationTimer)
        m_restorationTimer->invalidate();
    if (m_valueLabel)
        m_valueLabel->setStringValue(formattedValue());
    setNeedsDisplay(LayerKind::progress);
    setNeedsDisplay(LayerKind::indicator);
}

std::string Knob::formattedValue() const
{
    // The formatter gets the value as a double. If it returns nothing, the built-in text is used.
    if (m_valueFormatter)
        if (auto text = m_valueFormatter->stringForObjectValue(Value(double(value()))))
            return *text;
    return shortestText(value());
}

void Knob::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    setAlphaValue(enabled ? 1.0 : 0.5);
}

void Knob::setFrameSize(const Size& size)
{
    Control::setFrameSize(size);
    // Skips redrawing until initialize has made the layers.
    if (m_layers[0])
        setNeedsDisplayAll();
}

Path Knob::arcPath(double m) const
{
    // Inset so the whole stroke fits. With m = 100 and factor 0.08, r = 42 and the 8-point stroke
    // reaches radius 46.
    const double r = m / 2 - m_trackWidthFactor * m;
    const Point c { bounds().width() / 2, bounds().height() / 2 };
    Path path;
    // Builds a 271-point polyline, one point per degree, from 135° to 405° (45°), matching the
    // default start and end angles.
    for (int i = 0; i <= 270; ++i) {
        const Point p = rotated({ r * std::cos(i * pi / 180), r * std::sin(i * pi / 180) }, 3 * pi / 4);
        const Point at { p.x + c.x, p.y + c.y };
        i == 0 ? path.moveTo(at) : path.lineTo(at);
    }
    return path;
}

void Knob::display(Layer& target)
{
    const double m = std::min(bounds().width(), bounds().height());
    const Point c { bounds().width() / 2, bounds().height() / 2 };
    const double r = m / 2 - m_trackWidthFactor * m;
    if (&target == m_layers[0].get()) {
        auto& track = *layer(LayerKind::track);
        track.setLineWidth(m * m_trackWidthFactor);
        track.setStrokeColor(m_trackColor);
        track.setPath(arcPath(m));
        ++m_redraws[int(LayerKind::track)];
    } else if (&target == layer(LayerKind::progress).get()) {
        auto& progress = *layer(LayerKind::progress);
        progress.setLineWidth(m * m_progressWidthFactor);
        progress.setStrokeColor(m_progressColor);
        progress.setPath(arcPath(m));
        const double f = (value() - m_minimumValue) / (m_maximumValue - m_minimumValue);
        // With a negative minimum, the arc grows from a pivot instead of from the start. For range
        // −1–1 the pivot is 0.5, where 0 sits, so value 0.5 (f = 0.75) strokes from 0.5 to 0.75,
        // and −0.5 strokes from 0.25 to 0.5.
        if (m_progressDisplay == ProgressDisplay::pan && m_minimumValue < 0) {
            const double pivot = m_maximumValue * 0.5;
            if (value() > 0) {
                progress.setStrokeStart(pivot);
                progress.setStrokeEnd(f);
            } else {
                progress.setStrokeStart(f);
                progress.setStrokeEnd(pivot);
            }
        } else {
            progress.setStrokeStart(0);
            progress.setStrokeEnd(f);
        }
        ++m_redraws[int(LayerKind::progress)];
    } else if (&target == layer(LayerKind::indicator).get()) {
        auto& indicator = *layer(LayerKind::indicator);
        indicator.setLineWidth(m * m_indicatorWidthFactor);
        indicator.setStrokeColor(m_indicatorColor);
        // Example: default angles and fraction 0.5 give −5π/4 + 3π/4 = −π/2. In flipped
        // coordinates that points straight up.
        const double angle = m_startAngle + (m_endAngle - m_startAngle) * m_normalizedValue;
        const Point a = rotated({ r, 0 }, angle);
        const Point b = rotated({ r * (1 - m_indicatorLineLength), 0 }, angle);
        Path path;
        path.moveTo({ a.x + c.x, a.y + c.y });
        path.lineTo({ b.x + c.x, b.y + c.y });
        indicator.setPath(path);
        ++m_redraws[int(LayerKind::indicator)];
    } else if (&target == layer(LayerKind::ticks).get()) {
        auto& ticks = *layer(LayerKind::ticks);
        ticks.setLineWidth(m_tickLineWidth);
        ticks.setStrokeColor(m_tickColor);
        // Ticks sit inside the track. With m = 100 and factor 0.08, inner = 38, and the default
        // offset 0.1 and length 0.2 draw from radius 34.2 to 30.4. Their line width is in points,
        // not scaled by m.
        const double inner = m / 2 - 1.5 * m_trackWidthFactor * m;
        Path path;
        for (int i = 0; i < m_tickCount; ++i) {
            // The denominator is at least 1. Five ticks land at fractions 0, 0.25, 0.5, 0.75 and
            // 1; a single tick sits at the start angle.
            const float fraction = float(i) / float(std::max(m_tickCount - 1, 1));
            const double angle = m_startAngle + (m_endAngle - m_startAngle) * fraction;
            const Point a = rotated({ inner * (1 - m_tickLineOffset), 0 }, angle);
            const Point b = rotated({ inner * (1 - m_tickLineLength), 0 }, angle);
            path.moveTo({ a.x + c.x, a.y + c.y });
            path.lineTo({ b.x + c.x, b.y + c.y });
        }
        ticks.setPath(path);
        ++m_redraws[int(LayerKind::ticks)];
    }
}

double Knob::dragFactor(double travel, double distanceFromCentre, double maxChangeRegionWidthPercentage)
{
    // Example: travel 100, percentage 0.1. The band is 10, so the half-width is 2. Distance 1
    // gives 1, distance 25 gives 0.5, and distance 60 is capped at 49, giving 0.02.
    const double e = std::min(travel / 2 - 1, distanceFromCentre);
    const double band = travel * maxChangeRegionWidthPercentage;
    const double half = band < 4 ? band / 2 : 2;
    return e <= half ? 1 : 1 - e / (travel / 2);
}

void Knob::dragStep(Point point)
{
    const double travel = travelDistance();
    // Without travel or sensitivity there is no speed to scale the movement by.
    if (!(travel * m_touchSensitivity > 0) || !std::isfinite(travel * m_touchSensitivity))
        return;
    const double factor = dragFactor(travel, std::abs(bounds().midX() - point.x), m_maxChangeRegionWidthPercentage);
    // The view is flipped, so moving up shrinks y and gives a positive step. With travel 100,
    // sensitivity 1 and factor 1, a 10-point rise adds a tenth of the range.
    const float d = float((m_panOrigin.y - point.y) * factor / (travel * m_touchSensitivity));
    setValue(value() + (m_maximumValue - m_minimumValue) * d);
    sendActionAsync();
    // Each step is measured from the previous point, not from the mouse-down point. This lets the
    // speed factor change during one drag.
    m_panOrigin.y = point.y;
}

void Knob::mouseDown(const platform::Event& event)
{
    if (!isEnabled())
        return;
    // A null view converts from window coordinates into this view's coordinates.
    m_panOrigin = convertPointFromView(event.locationInWindow(), nullptr);
    m_manipulating = true;
    sendActionAsync();
}

float Knob::keyboardIncrement() const
{
    const float range = m_maximumValue - m_minimumValue;
    // Example: range 0–1 with 5 ticks gives 0.25; with no ticks it gives 0.05. A page is then 0.25
    // or 0.1.
    return m_tickCount > 1 ? range / float(m_tickCount - 1) : range / 20;
}

void Knob::turnByKeyboard(float to)
{
    const float before = value();
    setValue(to);
    // Presses at an end, where clamping leaves the value unchanged, send no action.
    if (value() != before)
        sendActionAsync();
}

bool Knob::performKeyboardStep(int step, bool)
{
    turnByKeyboard(value() + float(step) * keyboardIncrement());
    return true;
}

bool Knob::performKeyboardLimit(bool toMaximum)
{
    turnByKeyboard(toMaximum ? m_maximumValue : m_minimumValue);
    return true;
}

bool Knob::performKeyboardPage(int direction)
{
    turnByKeyboard(value() + float(direction) * std::max(keyboardIncrement(), (m_maximumValue - m_minimumValue) / 10));
    return true;
}

void Knob::mouseDragged(const platform::Event& event)
{
    if (!isEnabled())
        return;
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    // Drags only count after an enabled mouse-down; a disabled mouse-down leaves the flag false.
    if (m_manipulating)
        dragStep(point);
}

void Knob::mouseUp(const platform::Event&)
{
    if (!isEnabled())
        return;
    m_manipulating = false;
    restoreLabelWithName();
}

void Knob::restoreLabelWithName()
{
    sendActionAsync();
    if (m_restorationTimer)
        m_restorationTimer->invalidate();
    m_restorationTimer = nullptr;
    if (!m_valueLabel || !m_valueName)
        return;
    std::weak_ptr<TextField> label = m_valueLabel;
    // The name is copied now, so a later setValueName does not change what this timer restores.
    const std::string name = *m_valueName;
    // shared_from_this requires the knob to be owned by a shared_ptr. The weak references keep the
    // timer from holding the knob or label alive.
    auto weak = std::weak_ptr<Knob>(std::static_pointer_cast<Knob>(shared_from_this()));
    m_restorationTimer = RunLoopTimer::scheduledTimer(m_valuePersistence, false, [weak, label, name](RunLoopTimer&) {
        auto knob = weak.lock();
        auto field = label.lock();
        // The fade to the name is immediate here: text fields have no animator.
        if (knob && field)
            field->setStringValue(name);
    });
}

void Knob::sendActionAsync()
{
    auto weak = std::weak_ptr<Knob>(std::static_pointer_cast<Knob>(shared_from_this()));
    m_updateQueue->async([weak] {
        if (auto knob = weak.lock())
            knob->sendAction(knob->action(), knob->target());
    });
}

} // namespace VURIV
