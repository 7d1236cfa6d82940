/*
 * A two-half stepper drawn with layers. The top half steps up and the bottom half steps down by an
 * increment, within ordered bounds, optionally wrapping from one end to the other. A press only
 * highlights a half; the step itself happens on release, and with autorepeat a hold longer than a
 * second repeats the step every tenth of a second until the button goes up. Every step sends the
 * action to the target when both are set. Values that are not numbers are refused for the minimum,
 * the maximum, the increment and the value, so the bounds and the value stay numeric.
 */
#include "VURIV/Controls/Stepper/Stepper.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/Path.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <cmath>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;
using Key = QRVKUI::ComponentColor::Key;

namespace {

    // In seconds: the hold needed before repeating starts, then the period between repeated steps.
    constexpr double autorepeatDelay = 1.0;
    constexpr double autorepeatInterval = 0.1;
    // Both arrow images are this size, centred in their halves.
    constexpr Size imageSize { 12, 12 };

    // Gives the pressed half a readable name for the debug log.
    const char* name(std::optional<Stepper::ButtonType> button)
    {
        if (!button)
            return "none";
        return *button == Stepper::ButtonType::up ? "up" : "down";
    }

    // Half-open, as the platform tests a point against a rectangle.
    bool inside(const Rect& rect, Point point)
    {
        // Example: with a height of 20, the two halves meet at y 10. A point at y 10 falls in the
        // top half (its minY) and not the bottom half (its maxY is excluded).
        return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() && point.y < rect.maxY();
    }

} // namespace

Stepper::TimerScheduler& Stepper::timerScheduler()
{
    // Every autorepeat timer is made through this shared function object. It is returned by
    // reference, so callers can replace it; the default schedules a run loop timer and ignores the
    // timer argument.
    static TimerScheduler scheduler = [](double seconds, bool repeats, std::function<void()> block) {
        return RunLoopTimer::scheduledTimer(seconds, repeats, [block = std::move(block)](RunLoopTimer&) { block(); });
    };
    return scheduler;
}

Stepper::Stepper()
    : Stepper(Rect())
{
}

Stepper::Stepper(const Rect& frame)
    : LayerControl(frame)
{
    // The range is set to 0…100 through the base before initialize, so initialize's value of 0 is
    // clamped against a known range.
    LayerControl::setMinValue(0);
    LayerControl::setMaxValue(100);
    initialize();
}

Stepper::Stepper(const Coder& coder)
    : LayerControl(coder)
{
    LayerControl::setMinValue(0);
    LayerControl::setMaxValue(100);
    initialize();
    // The range and increment are decoded before the value, so the decoded value is clamped
    // against the decoded range.
    if (auto value = coder.decodeDouble("minValue"))
        setMinValue(*value);
    if (auto value = coder.decodeDouble("maxValue"))
        setMaxValue(*value);
    if (auto value = coder.decodeDouble("increment"))
        setIncrement(*value);
    if (auto wraps = coder.decodeBool("valueWraps"))
        m_valueWraps = *wraps;
    if (auto autorepeat = coder.decodeBool("autorepeat"))
        m_autorepeat = *autorepeat;
    if (auto value = coder.decodeDouble("doubleValue"))
        setDoubleValue(*value);
}

Stepper::~Stepper()
{
    // Stops a pending timer so it cannot fire after the stepper is gone; its closure only holds a
    // weak reference anyway.
    invalidateTimer();
}

void Stepper::initialize()
{
    // Both halves become sublayers of the control's layer, each holding its arrow image.
    for (auto& half : { m_stepperUp, m_stepperDown }) {
        half->setContentsGravity(ContentsGravity::bottomLeft);
        layer()->addSublayer(half);
    }
    m_stepperUp->addSublayer(stepperUpImageLayer());
    m_stepperDown->addSublayer(stepperDownImageLayer());
    setDoubleValue(0);
    for (auto& half : { m_stepperUp, m_stepperDown }) {
        auto colors = half->colors();
        auto background = colors->get(Key::background);
        // Only the unselected background changes, to a faint white; the pressed colour stays the
        // palette's.
        background.unselected = MUVUtils::MUVColor::white().withAlphaComponent(0.04);
        colors->set(Key::background, background);
        half->setColors(colors);
    }
    // Only the outer corners are rounded.
    m_stepperUp->setMaskedCorners(minXMaxYCorner | maxXMaxYCorner);
    m_stepperDown->setMaskedCorners(minXMinYCorner | maxXMinYCorner);
    relayout();
    // Leaves no timer running and puts both halves in their off state with the idle arrow images.
    invalidateTimer();
    setPressedButton(std::nullopt);
}

const std::shared_ptr<QRVKUI::ActionCALayer>& Stepper::stepperUpImageLayer()
{
    // Made on first use and reused, so relayout and setPressedButton can always reach the layer.
    if (!m_stepperUpImageLayer) {
        m_stepperUpImageLayer = std::make_shared<QRVKUI::ActionCALayer>();
        m_stepperUpImageLayer->setContentsGravity(ContentsGravity::resizeAspect);
        m_stepperUpImageLayer->setFrame({ { 0, 0 }, imageSize });
    }
    return m_stepperUpImageLayer;
}

const std::shared_ptr<QRVKUI::ActionCALayer>& Stepper::stepperDownImageLayer()
{
    if (!m_stepperDownImageLayer) {
        m_stepperDownImageLayer = std::make_shared<QRVKUI::ActionCALayer>();
        m_stepperDownImageLayer->setContentsGravity(ContentsGravity::resizeAspect);
        m_stepperDownImageLayer->setFrame({ { 0, 0 }, imageSize });
    }
    return m_stepperDownImageLayer;
}

void Stepper::relayout()
{
    const Size size = frame().size;
    QRVKUtils::setFrameSize(*stepperUpImageLayer(), imageSize);
    QRVKUtils::setFrameSize(*stepperDownImageLayer(), imageSize);
    // The down half takes the bottom and the up half the top. Example: height 21 gives two halves
    // 10.5 tall, with the up half starting at y 10.5.
    const Size half { size.width, size.height / 2 };
    m_stepperDown->setFrame({ { 0, 0 }, half });
    m_stepperUp->setFrame({ { 0, size.height - half.height }, half });
    QRVKUtils::centerInSuperlayer(*stepperUpImageLayer());
    QRVKUtils::centerInSuperlayer(*stepperDownImageLayer());
}

void Stepper::setPressedButton(std::optional<ButtonType> button)
{
    m_pressedButton = button;
    // No button means a full reset: both halves off and both idle images.
    if (!button) {
        m_stepperUp->setState(ControlStateValue::off);
        m_stepperDown->setState(ControlStateValue::off);
        stepperUpImageLayer()->setContents(MUVIcon::Action::stepperUp());
        stepperDownImageLayer()->setContents(MUVIcon::Action::stepperDown());
    } else if (*button == ButtonType::up) {
        m_stepperUp->setState(ControlStateValue::on);
        stepperUpImageLayer()->setContents(MUVIcon::Action::stepperUpActive());
    } else {
        m_stepperDown->setState(ControlStateValue::on);
        stepperDownImageLayer()->setContents(MUVIcon::Action::stepperDownActive());
    }
}

// MARK: Value and range

double Stepper::lowerBound() const
{
    return std::min(minValue(), maxValue());
}

double Stepper::upperBound() const
{
    return std::max(minValue(), maxValue());
}

void Stepper::setMinValue(double value)
{
    // A NaN bound is logged and dropped, and the old bound stays.
    if (std::isnan(value)) {
        Log::error("Stepper: a minimum that is not a number is refused");
        return;
    }
    LayerControl::setMinValue(value);
}

void Stepper::setMaxValue(double value)
{
    if (std::isnan(value)) {
        Log::error("Stepper: a maximum that is not a number is refused");
        return;
    }
    LayerControl::setMaxValue(value);
}

void Stepper::setIncrement(double increment)
{
    if (std::isnan(increment)) {
        Log::error("Stepper: an increment that is not a number is refused");
        return;
    }
    m_increment = increment;
}

void Stepper::setObjectValue(Value value)
{
    // The old value is kept so it can be restored if the new one reads as NaN.
    const Value previous = objectValue();
    LayerControl::setObjectValue(std::move(value));
    const double number = doubleValue();
    if (std::isnan(number)) {
        Log::error("Stepper: a value that is not a number is refused");
        LayerControl::setObjectValue(previous);
        return;
    }
    // Ordered bounds: a minimum above the maximum never makes an undefined clamp.
    LayerControl::setObjectValue(Value(std::clamp(number, lowerBound(), upperBound())));
}

// MARK: Stepping

void Stepper::sendActionToTarget()
{
    auto target = this->target();
    // Without both an action and a target, nothing is sent.
    if (action().empty() || !target)
        return;
    sendAction(action(), target);
}

double Stepper::steppedValue(int direction) const
{
    const double value = doubleValue();
    // Wrapping applies only when the step would pass a bound, and it then lands exactly on the
    // other bound. Example: bounds 0…100 with increment 1: 100 steps up to 0 when wrapping,
    // otherwise to 101, which is not clamped here.
    if (direction > 0)
        return m_valueWraps && value + m_increment > upperBound() ? lowerBound() : value + m_increment;
    return m_valueWraps && value - m_increment < lowerBound() ? upperBound() : value - m_increment;
}

void Stepper::up()
{
    setDoubleValue(steppedValue(+1));
    sendActionToTarget();
}

void Stepper::down()
{
    setDoubleValue(steppedValue(-1));
    sendActionToTarget();
}

// MARK: Mouse

void Stepper::updateButton(const platform::Event& event)
{
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    // Nothing changes when the point lies in neither half.
    if (inside(m_stepperUp->frame(), point)) {
        // Moving from the down half to the up half clears the down half's highlight first, because
        // setting up leaves down untouched.
        if (m_pressedButton == ButtonType::down)
            setPressedButton(std::nullopt);
        setPressedButton(ButtonType::up);
    } else if (inside(m_stepperDown->frame(), point)) {
        if (m_pressedButton == ButtonType::up)
            setPressedButton(std::nullopt);
        setPressedButton(ButtonType::down);
    }
    Log::debug(
        "pressed", name(m_pressedButton), "up", m_stepperUp->frame(), "down", m_stepperDown->frame(), "point", point);
}

// A press only highlights a half; the step itself comes in mouseUp or from the autorepeat timer.
void Stepper::mouseDown(const platform::Event& event)
{
    // A disabled stepper is dimmed and stays put.
    if (!isEnabled())
        return;
    updateButton(event);
    if (m_autorepeat)
        startAutorepeat();
}

bool Stepper::performKeyboardStep(int step, bool vertical)
{
    // Horizontal arrows are left to others by returning false. A positive step goes up; any other
    // step, zero included, goes down.
    if (!vertical)
        return false;
    if (step > 0)
        up();
    else
        down();
    return true;
}

void Stepper::mouseUp(const platform::Event&)
{
    // A step is taken only when a press set a button, so a press on a disabled stepper, which set
    // none, steps nothing.
    if (m_pressedButton == ButtonType::up)
        up();
    else if (m_pressedButton == ButtonType::down)
        down();
    // The timer is stopped and the highlight cleared on every release. A hold that repeated still
    // gets this final step.
    invalidateTimer();
    setPressedButton(std::nullopt);
}

void Stepper::invalidateTimer()
{
    if (m_autorepeatTimer)
        m_autorepeatTimer->invalidate();
    // Dropping the pointer lets startAutorepeat and repeatStep tell whether a timer is running.
    m_autorepeatTimer = nullptr;
}

void Stepper::startAutorepeat()
{
    invalidateTimer();
    // The timers hold only a weak reference, so a running timer never keeps the stepper alive.
    std::weak_ptr<Stepper> weak = std::static_pointer_cast<Stepper>(shared_from_this());
    m_autorepeatTimer = timerScheduler()(autorepeatDelay, false, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->invalidateTimer();
        // The repeating timer starts only if a button is still down once the delay has passed;
        // otherwise the one-shot timer simply ends.
        if (Event::pressedMouseButtons() != 0)
            self->m_autorepeatTimer = timerScheduler()(autorepeatInterval, true, [weak] {
                if (auto self = weak.lock())
                    self->repeatStep();
            });
    });
}

// Called by the repeating timer on every tick of the hold.
void Stepper::repeatStep()
{
    // The button went up where this stepper could not hear it: the hold is over.
    if (Event::pressedMouseButtons() == 0) {
        invalidateTimer();
        setPressedButton(std::nullopt);
        return;
    }
    if (m_pressedButton == ButtonType::up)
        up();
    else if (m_pressedButton == ButtonType::down)
        down();
}

// Stops the hold entirely: the timer ends and both halves go back to idle.
void Stepper::dispose()
{
    invalidateTimer();
    setPressedButton(std::nullopt);
}

// MARK: Life cycle

void Stepper::awakeFromNib()
{
    LayerControl::awakeFromNib();
    relayout();
}

void Stepper::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    relayout();
}

void Stepper::viewWillMoveToWindow(const std::shared_ptr<Window>& window)
{
    LayerControl::viewWillMoveToWindow(window);
    // Only a move to a different window ends a hold that is in progress.
    if (window != this->window())
        dispose();
}

void Stepper::viewDidMoveToWindow()
{
    LayerControl::viewDidMoveToWindow();
    // The halves draw only colours: their own scale stays 1.
    m_stepperUp->setContentsScale(1);
    m_stepperDown->setContentsScale(1);
}

bool Stepper::respondsToAction(const std::string& selector) const
{
    // The plain "up" and "down" selectors, without a colon, step and send the action.
    return selector == "up" || selector == "down" || LayerControl::respondsToAction(selector);
}

bool Stepper::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "up") {
        up();
        return true;
    }
    if (selector == "down") {
        down();
        return true;
    }
    return LayerControl::performAction(selector, sender);
}

} // namespace VURIV
