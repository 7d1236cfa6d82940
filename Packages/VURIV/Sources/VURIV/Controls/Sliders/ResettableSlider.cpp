/*
 * Adds a default value to the platform slider: an Option-only click or the "resetValue" action
 * writes the default and sends the slider's action, and a double-click calls an optional closure
 * after the platform's own tracking.
 */
#include "VURIV/Controls/Sliders/ResettableSlider.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"

namespace VURIV {

using namespace platform;

ResettableSlider::ResettableSlider()
    : ResettableSlider(Rect {})
{
}

ResettableSlider::ResettableSlider(const Rect& frame)
    : Slider(frame)
{
}

ResettableSlider::ResettableSlider(const Coder& coder)
    : Slider(coder)
{
    // An interface file without the key leaves the default at 0.
    if (auto value = coder.decodeDouble("defaultValue"))
        m_defaultValue = *value;
}

ResettableSlider::ResettableSlider(const Rect& frame, std::shared_ptr<SliderCell> cell)
    : Slider(frame, std::move(cell))
{
}

ResettableSlider::ResettableSlider(const Coder& coder, std::shared_ptr<SliderCell> cell)
    : Slider(coder, std::move(cell))
{
    if (auto value = coder.decodeDouble("defaultValue"))
        m_defaultValue = *value;
}

ResettableSlider::~ResettableSlider()
{
    // The closure may hold the owner; drop it and the action before the slider goes.
    m_doubleClickAction = nullptr;
    // Clearing action and target as well stops anything from being sent to the target while the
    // slider is being torn down.
    setAction({});
    setTarget(nullptr);
}

void ResettableSlider::resetValue()
{
    // The value is written and the display marked before the action goes out, so the target reads
    // the default value.
    setDoubleValue(defaultValue());
    setNeedsDisplay(true);
    sendAction(action(), target());
}

void ResettableSlider::mouseDown(const Event& event)
{
    // The closure or the reset's action may release the slider's last owner; this strong reference
    // keeps it alive until the method returns.
    auto self = shared_from_this();
    Slider::mouseDown(event);
    if (m_doubleClickAction && event.clickCount() >= 2)
        m_doubleClickAction();
    // The reset comes after the double-click closure, so an Option double-click runs both, the
    // reset last.
    if (QRVKKeyboard::KeyModifiers::fromEvent(event).optionOnly())
        resetValue();
}

// The reset is reachable by name, as menus and interface files send it.
bool ResettableSlider::respondsToAction(const std::string& selector) const
{
    // Both spellings, with and without the colon, reach the reset.
    return selector == "resetValue" || selector == "resetValue:" || Slider::respondsToAction(selector);
}

bool ResettableSlider::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "resetValue" || selector == "resetValue:") {
        resetValue();
        return true;
    }
    return Slider::performAction(selector, sender);
}

} // namespace VURIV
