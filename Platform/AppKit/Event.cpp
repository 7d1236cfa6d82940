/*
 * Builds and describes input events, and keeps the process-wide input state that events report.
 * Each factory starts from make, which fills the fields every event has, then sets only the fields
 * of its own kind, so the other fields keep their defaults. One table of types serves both
 * lookups, from raw value to type and from type to name. The current modifier flags, pressed
 * buttons and mouse location live in one shared record that is read and written only under its
 * mutex.
 */
#include "Platform/AppKit/Event.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <ostream>
#include <sstream>

namespace platform {

namespace {

    struct EventTypeEntry {
        EventType type;
        const char* name;
    };

    // One entry per EventType; both lookups walk it in order, so a type left out of it matches no
    // raw value and prints as unknown.
    constexpr EventTypeEntry eventTypes[] = {
        { EventType::leftMouseDown, "leftMouseDown" },
        { EventType::leftMouseUp, "leftMouseUp" },
        { EventType::rightMouseDown, "rightMouseDown" },
        { EventType::rightMouseUp, "rightMouseUp" },
        { EventType::mouseMoved, "mouseMoved" },
        { EventType::leftMouseDragged, "leftMouseDragged" },
        { EventType::rightMouseDragged, "rightMouseDragged" },
        { EventType::mouseEntered, "mouseEntered" },
        { EventType::mouseExited, "mouseExited" },
        { EventType::keyDown, "keyDown" },
        { EventType::keyUp, "keyUp" },
        { EventType::flagsChanged, "flagsChanged" },
        { EventType::appKitDefined, "appKitDefined" },
        { EventType::systemDefined, "systemDefined" },
        { EventType::applicationDefined, "applicationDefined" },
        { EventType::periodic, "periodic" },
        { EventType::cursorUpdate, "cursorUpdate" },
        { EventType::scrollWheel, "scrollWheel" },
        { EventType::otherMouseDown, "otherMouseDown" },
        { EventType::otherMouseUp, "otherMouseUp" },
        { EventType::otherMouseDragged, "otherMouseDragged" },
    };

    // The state the static Event accessors share; the one mutex guards all three fields together.
    struct GlobalInputState {
        std::mutex mutex;
        ModifierFlags flags;
        std::uint64_t buttons = 0;
        Point mouseLocation;
    };

    GlobalInputState& inputState()
    {
        // Created on the first call; C++ runs that first initialisation once, even when threads
        // race to it.
        static NeverDestroyed<GlobalInputState> state;
        return *state;
    }

} // namespace

// Answers nullopt for raw values with no entry, such as 0 or 18, so callers can reject platform
// types this code does not know.
std::optional<EventType> eventTypeFromRawValue(std::uint64_t raw)
{
    for (auto& entry : eventTypes)
        if (rawValue(entry.type) == raw)
            return entry.type;
    return std::nullopt;
}

const char* description(EventType type)
{
    for (auto& entry : eventTypes)
        if (entry.type == type)
            return entry.name;
    return "unknown";
}

// The fields every kind of event has; the factories add their own.
std::shared_ptr<Event> Event::make(
    EventType type, Point location, ModifierFlags flags, double timestamp, int windowNumber)
{
    // Made with new because the constructor is private, where std::make_shared could not reach it.
    std::shared_ptr<Event> event(new Event);
    event->m_type = type;
    event->m_location = location;
    // Keeps only the device-independent bits: flags 0x20102 become 0x20000, Shift alone.
    event->m_flags = flags & ModifierFlags::deviceIndependentFlagsMask;
    event->m_timestamp = timestamp;
    event->m_windowNumber = windowNumber;
    return event;
}

std::shared_ptr<Event> Event::mouseEvent(EventType type, Point location, ModifierFlags flags, double timestamp,
    int windowNumber, int eventNumber, int clickCount, float pressure)
{
    auto event = make(type, location, flags, timestamp, windowNumber);
    event->m_eventNumber = eventNumber;
    event->m_clickCount = clickCount;
    event->m_pressure = pressure;
    return event;
}

std::shared_ptr<Event> Event::keyEvent(EventType type, Point location, ModifierFlags flags, double timestamp,
    int windowNumber, std::string characters, std::string charactersIgnoringModifiers, bool isARepeat,
    std::uint16_t keyCode)
{
    auto event = make(type, location, flags, timestamp, windowNumber);
    event->m_characters = std::move(characters);
    event->m_charactersIgnoringModifiers = std::move(charactersIgnoringModifiers);
    event->m_isARepeat = isARepeat;
    event->m_keyCode = keyCode;
    return event;
}

std::shared_ptr<Event> Event::enterExitEvent(EventType type, Point location, ModifierFlags flags, double timestamp,
    int windowNumber, int eventNumber, const std::shared_ptr<TrackingArea>& trackingArea)
{
    auto event = make(type, location, flags, timestamp, windowNumber);
    event->m_eventNumber = eventNumber;
    event->m_trackingArea = trackingArea;
    return event;
}

std::shared_ptr<Event> Event::scrollEvent(Point location, ModifierFlags flags, double timestamp, int windowNumber,
    double scrollingDeltaX, double scrollingDeltaY, bool hasPreciseScrollingDeltas)
{
    auto event = make(EventType::scrollWheel, location, flags, timestamp, windowNumber);
    event->m_deltaX = scrollingDeltaX;
    event->m_deltaY = scrollingDeltaY;
    event->m_precise = hasPreciseScrollingDeltas;
    return event;
}

std::shared_ptr<Event> Event::otherEvent(EventType type, Point location, ModifierFlags flags, double timestamp,
    int windowNumber, short subtype, std::int64_t data1, std::int64_t data2)
{
    auto event = make(type, location, flags, timestamp, windowNumber);
    event->m_subtype = subtype;
    event->m_data1 = data1;
    event->m_data2 = data2;
    return event;
}

std::shared_ptr<Event> Event::withLocation(Point locationInWindow) const
{
    // The copy constructor carries every field, the weak reference to the tracking area too; only
    // the location changes.
    std::shared_ptr<Event> event(new Event(*this));
    event->m_location = locationInWindow;
    return event;
}

std::shared_ptr<Window> Event::window() const
{
    // The event keeps only the window's number and looks the window up through Application on each
    // call.
    return Application::shared()->window(m_windowNumber);
}

int Event::buttonNumber() const
{
    switch (m_type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::leftMouseDragged:
        return 0;
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::rightMouseDragged:
        return 1;
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
    case EventType::otherMouseDragged:
        return 2;
    // Key, scroll and other non-button events also answer 0, the same as the left button.
    default:
        return 0;
    }
}

bool Event::isMouseEvent() const
{
    switch (m_type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
    case EventType::otherMouseDragged:
        return true;
    default:
        return false;
    }
}

bool Event::isKeyEvent() const
{
    // flagsChanged counts as a key event, so its description shows a key code as well.
    return m_type == EventType::keyDown || m_type == EventType::keyUp || m_type == EventType::flagsChanged;
}

ModifierFlags Event::currentModifierFlags()
{
    std::lock_guard lock(inputState().mutex);
    return inputState().flags;
}

void Event::setCurrentModifierFlags(ModifierFlags flags)
{
    std::lock_guard lock(inputState().mutex);
    // Masked as in make, so the stored flags compare equal to the flags of events made while the
    // same keys are held.
    inputState().flags = flags & ModifierFlags::deviceIndependentFlagsMask;
}

std::uint64_t Event::pressedMouseButtons()
{
    std::lock_guard lock(inputState().mutex);
    return inputState().buttons;
}

void Event::setPressedMouseButtons(std::uint64_t buttons)
{
    std::lock_guard lock(inputState().mutex);
    inputState().buttons = buttons;
}

Point Event::mouseLocation()
{
    std::lock_guard lock(inputState().mutex);
    return inputState().mouseLocation;
}

void Event::setMouseLocation(Point location)
{
    std::lock_guard lock(inputState().mutex);
    inputState().mouseLocation = location;
}

double Event::uptime()
{
    // steady_clock never goes back when the wall clock is set, so differences between timestamps
    // stay meaningful.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Event::description() const
{
    std::ostringstream out;
    out << *this;
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const Event& event)
{
    out << "Event(" << platform::description(event.type()) << " at " << event.locationInWindow() << " window "
        << event.windowNumber() << " flags 0x" << std::hex << event.modifierFlags().rawValue << std::dec;
    if (event.isKeyEvent())
        out << " keyCode " << event.keyCode();
    if (event.isMouseEvent())
        out << " clicks " << event.clickCount();
    return out << ")";
}

} // namespace platform
