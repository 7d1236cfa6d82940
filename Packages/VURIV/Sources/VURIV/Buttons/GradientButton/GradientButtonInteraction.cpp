/*
 * Turns mouse, keyboard and key-equivalent input into state changes and action sends for the
 * gradient button, and also handles its cursor tracking, timed flash and teardown. A press sets or
 * toggles the state. Unless the action is sent on mouse down, the release starts a short timer
 * through the shared scheduler. That timer later either sends the action or calls the double-click
 * handler, so a double click does not also fire a single click. Modifier flags are stored in
 * m_modifierFlags just before each send so the target can read them.
 */
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"

#include "Platform/AppKit/Cursor.hpp"
#include "Platform/AppKit/TrackingArea.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

namespace VURIV {

using namespace platform;

namespace {

    // Long enough to tell a single click from the first half of a double click.
    constexpr double clickDelay = 0.2;
    // How long flash() keeps the button on before it restores the earlier state.
    constexpr double flashDuration = 0.2;

} // namespace

// One scheduler for all gradient buttons, made on first use and returned by non-const reference so
// callers can assign another. The default schedules a non-repeating run-loop timer that runs the
// block and ignores its timer argument.
GradientButton::ClickTimerScheduler& GradientButton::clickTimerScheduler()
{
    static ClickTimerScheduler scheduler = [](double seconds, std::function<void()> block) {
        return RunLoopTimer::scheduledTimer(seconds, false, [block = std::move(block)](RunLoopTimer&) { block(); });
    };
    return scheduler;
}

bool GradientButton::isToggling(ButtonType type)
{
    // A radio button's state is its group's business: a click here acts momentarily.
    return keepsState(type) && type != ButtonType::radio;
}

// Sends only when there is both a non-empty action and a target; otherwise the click goes nowhere.
void GradientButton::sendAction()
{
    auto target = this->target();
    if (action().empty() || !target)
        return;
    LayerControl::sendAction(action(), target);
}

void GradientButton::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    // Toggling types flip on the press, so the new state shows before the release; momentary types
    // are on only while the mouse is held.
    if (isToggling(m_buttonType))
        setState(state() == ControlStateValue::off ? ControlStateValue::on : ControlStateValue::off);
    else
        setState(ControlStateValue::on);
    // In send-on-mouse-down mode the action fires here at once with the press's modifiers, and
    // mouseUp only restores the state.
    if (m_sendActionOnMouseDown) {
        m_modifierFlags = event.modifierFlags();
        sendAction();
    }
}

void GradientButton::mouseUp(const Event& event)
{
    if (!isEnabled())
        return;
    // Momentary types drop back to off on release; a toggled state stays.
    if (!isToggling(m_buttonType))
        setState(ControlStateValue::off);
    if (m_sendActionOnMouseDown)
        return;
    const ModifierFlags flags = event.modifierFlags();
    const bool isDoubleClick = event.clickCount() > 1;
    // Each release cancels the pending timer, so the second half of a double click replaces the
    // first: the first release (clickCount 1) schedules a send, and the second (clickCount 2)
    // invalidates it within 0.2 s and schedules the double-click handler instead.
    if (m_eventTimer)
        m_eventTimer->invalidate();
    // The timer holds only a weak reference, so it does not keep the button alive, and it does
    // nothing if the button is gone.
    std::weak_ptr<GradientButton> weakSelf = std::static_pointer_cast<GradientButton>(shared_from_this());
    m_eventTimer = clickTimerScheduler()(clickDelay, [weakSelf, flags, isDoubleClick] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Flags captured at release, not at fire time, so the target sees the modifiers held
        // during the click.
        self->m_modifierFlags = flags;
        if (isDoubleClick) {
            if (self->m_doubleClickHandler)
                self->m_doubleClickHandler(*self);
        } else {
            self->sendAction();
        }
    });
}

// Toggling types flip; momentary types flash instead of staying on. Flags are cleared so a
// keyboard click never looks modified, and the action goes out at once with no timer. Always
// reports the click as handled.
bool GradientButton::performKeyboardClick()
{
    if (isToggling(m_buttonType))
        setState(state() == ControlStateValue::off ? ControlStateValue::on : ControlStateValue::off);
    else
        flash();
    m_modifierFlags = ModifierFlags {};
    sendAction();
    return true;
}

// True while a released click still waits out its delay, that is, before its action or
// double-click handler has run.
bool GradientButton::hasPendingClick() const
{
    return m_eventTimer && m_eventTimer->isValid();
}

void GradientButton::removeTrackingArea()
{
    if (m_trackingArea)
        View::removeTrackingArea(m_trackingArea);
}

// Rebuilt on each tracking update so the area matches the current frame; it asks only for cursor
// updates, and only while the window is key.
void GradientButton::updateTrackingAreas()
{
    LayerControl::updateTrackingAreas();
    removeTrackingArea();
    TrackingAreaOptions options;
    options.rawValue = TrackingAreaOptions::cursorUpdate | TrackingAreaOptions::activeInKeyWindow;
    m_trackingArea = TrackingArea::make({ 0, 0, frame().width(), frame().height() }, options, shared_from_this());
    addTrackingArea(m_trackingArea);
}

void GradientButton::cursorUpdate(const Event& event)
{
    if (!isEnabled())
        return;
    // Pointing hand only while the mouse is inside the frame; otherwise the base picks the cursor.
    // A disabled button leaves the cursor alone.
    if (QRVKUtils::isMouseInFrame(*this, event))
        Cursor::pointingHand()->set();
    else
        LayerControl::cursorUpdate(event);
}

// Returns the event untouched when it is not this button's key equivalent, so the caller can pass
// it on. Returns null once the action has been sent. Key and modifier set must both match exactly,
// so Shift with the key does not trigger an equivalent set without modifiers.
std::shared_ptr<Event> GradientButton::processKeyboardKeyDown(const std::shared_ptr<Event>& event)
{
    const auto key = QRVKKeyboard::Keyboard::keyFromKeyCode(event->keyCode());
    // A button without a key equivalent takes no key, not even one that names no key.
    if (!key || !m_keyEquivalent || QRVKKeyboard::Keyboard::keyEquivalent(*key) != *m_keyEquivalent)
        return event;
    if (QRVKKeyboard::KeyModifiers::fromEvent(*event).flags() != m_keyEquivalentModifierMask)
        return event;
    sendAction();
    return nullptr;
}

// Adapts the null-means-handled result of processKeyboardKeyDown to the bool the key-equivalent
// path expects.
bool GradientButton::performKeyEquivalent(const Event& event)
{
    auto shared = std::const_pointer_cast<Event>(event.shared_from_this());
    return processKeyboardKeyDown(shared) == nullptr;
}

void GradientButton::flash()
{
    // Flashes that overlap restore the state from before the first of them.
    if (!m_stateBeforeFlash)
        m_stateBeforeFlash = state();
    setState(ControlStateValue::on);
    auto self = std::static_pointer_cast<GradientButton>(shared_from_this());
    // The strong capture keeps the button alive until the flash ends. Only the first block to run
    // restores and clears the saved state, and later ones find it empty. So a flash at 0 s and
    // another at 0.1 s both end at 0.2 s.
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + flashDuration, [self] {
        if (!self->m_stateBeforeFlash)
            return;
        const auto previous = *self->m_stateBeforeFlash;
        self->m_stateBeforeFlash.reset();
        self->setState(previous);
    });
}

void GradientButton::dispose()
{
    // Drops the image contents and every sublayer so nothing stays drawn after teardown.
    m_imageLayer->setContents(std::monostate());
    auto own = layer();
    if (own) {
        const auto sublayers = own->sublayers();
        const bool had = !sublayers.empty();
        for (const auto& sublayer : sublayers)
            sublayer->removeFromSuperlayer();
        if (had)
            own->setSublayers({});
    }
    // With action and target cleared, any later sendAction does nothing.
    setAction({});
    setTarget(nullptr);
    // A late click must not reach an owner that is tearing down.
    if (m_eventTimer)
        m_eventTimer->invalidate();
    m_eventTimer = nullptr;
    m_doubleClickHandler = nullptr;
}

} // namespace VURIV
