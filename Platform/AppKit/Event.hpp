#pragma once

#include "Platform/Graphics/Geometry.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class TrackingArea;
class Window;

// The kinds of event, with the platform's raw values.
enum class EventType : std::uint64_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    appKitDefined = 13,
    systemDefined = 14,
    applicationDefined = 15,
    periodic = 16,
    cursorUpdate = 17,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
};

constexpr std::uint64_t rawValue(EventType type)
{
    return std::uint64_t(type);
}
std::optional<EventType> eventTypeFromRawValue(std::uint64_t raw);
const char* description(EventType type);

// A set of event types, one bit per type (bit n is the type with raw value n).
struct EventMask {
    std::uint64_t rawValue = 0;

    static constexpr EventMask of(EventType type) { return { std::uint64_t(1) << platform::rawValue(type) }; }
    static constexpr EventMask any() { return { ~std::uint64_t(0) }; }

    constexpr EventMask operator|(EventMask other) const { return { rawValue | other.rawValue }; }
    constexpr EventMask operator|(EventType type) const { return *this | of(type); }
    constexpr bool contains(EventType type) const { return (rawValue & of(type).rawValue) != 0; }
    constexpr bool operator==(const EventMask&) const = default;
};

constexpr EventMask operator|(EventType a, EventType b)
{
    return EventMask::of(a) | EventMask::of(b);
}

// Modifier keys held during an event, with the platform's bit values.
struct ModifierFlags {
    std::uint64_t rawValue = 0;

    static const ModifierFlags capsLock;
    static const ModifierFlags shift;
    static const ModifierFlags control;
    static const ModifierFlags option;
    static const ModifierFlags command;
    static const ModifierFlags numericPad;
    static const ModifierFlags help;
    static const ModifierFlags function;
    // The bits that name modifier keys, without device-dependent ones.
    static const ModifierFlags deviceIndependentFlagsMask;

    constexpr ModifierFlags operator|(ModifierFlags other) const { return { rawValue | other.rawValue }; }
    constexpr ModifierFlags operator&(ModifierFlags other) const { return { rawValue & other.rawValue }; }
    constexpr ModifierFlags operator~() const { return { ~rawValue }; }
    constexpr bool contains(ModifierFlags flags) const { return (rawValue & flags.rawValue) == flags.rawValue; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr bool operator==(const ModifierFlags&) const = default;
};

inline constexpr ModifierFlags ModifierFlags::capsLock { 0x10000 };
inline constexpr ModifierFlags ModifierFlags::shift { 0x20000 };
inline constexpr ModifierFlags ModifierFlags::control { 0x40000 };
inline constexpr ModifierFlags ModifierFlags::option { 0x80000 };
inline constexpr ModifierFlags ModifierFlags::command { 0x100000 };
inline constexpr ModifierFlags ModifierFlags::numericPad { 0x200000 };
inline constexpr ModifierFlags ModifierFlags::help { 0x400000 };
inline constexpr ModifierFlags ModifierFlags::function { 0x800000 };
inline constexpr ModifierFlags ModifierFlags::deviceIndependentFlagsMask { 0xffff0000 };

// An input event: mouse, key, scroll, enter/exit or application-defined. Immutable once made; held by
// shared pointer (made only by the factories), so a handler may keep or return it.
class Event : public std::enable_shared_from_this<Event> {
public:
    // A mouse event (down, up, dragged, moved) at a location in the window's base coordinates (y up).
    static std::shared_ptr<Event> mouseEvent(EventType type, Point location, ModifierFlags flags, double timestamp,
        int windowNumber, int eventNumber = 0, int clickCount = 1, float pressure = 1);
    // A key event (down, up, flags changed).
    static std::shared_ptr<Event> keyEvent(EventType type, Point location, ModifierFlags flags, double timestamp,
        int windowNumber, std::string characters, std::string charactersIgnoringModifiers, bool isARepeat,
        std::uint16_t keyCode);
    // An entered or exited event of a tracking area.
    static std::shared_ptr<Event> enterExitEvent(EventType type, Point location, ModifierFlags flags, double timestamp,
        int windowNumber, int eventNumber, const std::shared_ptr<TrackingArea>& trackingArea);
    // A scroll-wheel event; precise deltas come from touchpads, line deltas from wheels.
    static std::shared_ptr<Event> scrollEvent(Point location, ModifierFlags flags, double timestamp, int windowNumber,
        double scrollingDeltaX, double scrollingDeltaY, bool hasPreciseScrollingDeltas);
    // An application-defined event carrying a subtype and two numbers.
    static std::shared_ptr<Event> otherEvent(EventType type, Point location, ModifierFlags flags, double timestamp,
        int windowNumber, short subtype, std::int64_t data1, std::int64_t data2);

    // A copy of this event at another location in its window.
    std::shared_ptr<Event> withLocation(Point locationInWindow) const;

    EventType type() const { return m_type; }
    // Location in the window's base coordinate system (origin bottom left, y up).
    Point locationInWindow() const { return m_location; }
    // Modifier keys held, device-independent bits only.
    ModifierFlags modifierFlags() const { return m_flags; }
    // Control, Option or Command held: the key is part of a shortcut, not a key a view takes itself.
    bool isShortcutChord() const
    {
        return !(m_flags & (ModifierFlags::control | ModifierFlags::option | ModifierFlags::command)).isEmpty();
    }
    // Seconds since system start-up.
    double timestamp() const { return m_timestamp; }
    int windowNumber() const { return m_windowNumber; }
    // The window the event belongs to, looked up by number; nullptr when it has gone.
    std::shared_ptr<Window> window() const;
    int eventNumber() const { return m_eventNumber; }

    // Mouse events.
    int clickCount() const { return m_clickCount; }
    float pressure() const { return m_pressure; }
    // 0 left, 1 right, 2 and up other buttons.
    int buttonNumber() const;

    // Key events. Reading them from another kind of event gives empty values.
    const std::string& characters() const { return m_characters; }
    const std::string& charactersIgnoringModifiers() const { return m_charactersIgnoringModifiers; }
    bool isARepeat() const { return m_isARepeat; }
    // The platform's virtual key code.
    std::uint16_t keyCode() const { return m_keyCode; }

    // Scroll-wheel events.
    double scrollingDeltaX() const { return m_deltaX; }
    double scrollingDeltaY() const { return m_deltaY; }
    double deltaX() const { return m_deltaX; }
    double deltaY() const { return m_deltaY; }
    bool hasPreciseScrollingDeltas() const { return m_precise; }

    // Entered and exited events.
    std::shared_ptr<TrackingArea> trackingArea() const { return m_trackingArea.lock(); }

    // Application-defined events.
    short subtype() const { return m_subtype; }
    std::int64_t data1() const { return m_data1; }
    std::int64_t data2() const { return m_data2; }

    bool isMouseEvent() const;
    bool isKeyEvent() const;

    // The modifier keys held now, as the last event that reached the application said.
    static ModifierFlags currentModifierFlags();
    static void setCurrentModifierFlags(ModifierFlags flags);
    // The mouse buttons pressed now (bit 0 left, bit 1 right, ...).
    static std::uint64_t pressedMouseButtons();
    static void setPressedMouseButtons(std::uint64_t buttons);
    // The mouse location in screen coordinates (y up from the primary screen's bottom left).
    static Point mouseLocation();
    static void setMouseLocation(Point location);
    // Seconds since system start-up: the clock of every event's timestamp.
    static double uptime();

    std::string description() const;

private:
    static std::shared_ptr<Event> make(
        EventType type, Point location, ModifierFlags flags, double timestamp, int windowNumber);
    Event() = default;

    EventType m_type = EventType::applicationDefined;
    Point m_location;
    ModifierFlags m_flags;
    double m_timestamp = 0;
    int m_windowNumber = 0;
    int m_eventNumber = 0;
    int m_clickCount = 0;
    float m_pressure = 0;
    std::string m_characters;
    std::string m_charactersIgnoringModifiers;
    bool m_isARepeat = false;
    std::uint16_t m_keyCode = 0;
    double m_deltaX = 0;
    double m_deltaY = 0;
    bool m_precise = false;
    std::weak_ptr<TrackingArea> m_trackingArea;
    short m_subtype = 0;
    std::int64_t m_data1 = 0;
    std::int64_t m_data2 = 0;
};

std::ostream& operator<<(std::ostream& out, const Event& event);

} // namespace platform
