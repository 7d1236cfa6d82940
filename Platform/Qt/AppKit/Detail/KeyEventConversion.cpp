/*
 * Turns one toolkit key event into a surface event: modifier bits and key code come from the
 * mapping tables, repeat from the held-key record or the toolkit's flag, and the characters from
 * special-key text, the letter, the typed text or the key value, in that order.
 */
#include "Platform/Qt/AppKit/Detail/KeyEventConversion.hpp"

#include "Platform/Qt/AppKit/Detail/HeldKeyRepeat.hpp"
#include "Platform/Qt/AppKit/Detail/KeyMapping.hpp"

#include <QKeyEvent>

#include <chrono>

namespace platform::qt {

namespace {

    // Seconds on the steady clock, taken as the event is converted, not the event's own time.
    double uptimeSeconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

} // namespace

SurfaceEvent surfaceKeyEvent(const QKeyEvent& event, bool down)
{
    int qtKey = event.key();
    bool keypad = event.modifiers() & Qt::KeypadModifier;
    SurfaceEvent out;
    out.modifierFlags = modifierFlagsFromQt(int(event.modifiers()));
    out.timestamp = uptimeSeconds();
    // Runs for releases and modifier keys too, before the early return, so the held-key record
    // forgets each key as it goes up.
    out.isARepeat = detail::repeatsHeldKey(event, down) || event.isAutoRepeat();
    // 0xFFFF marks a key neither table knows.
    out.keyCode = virtualKeyCodeFromQt(qtKey, keypad).value_or(0xFFFF);
    if (isModifierKey(qtKey)) {
        out.kind = SurfaceEvent::Kind::flagsChanged;
        return out;
    }
    out.kind = down ? SurfaceEvent::Kind::keyDown : SurfaceEvent::Kind::keyUp;
    if (isFunctionKey(qtKey))
        out.modifierFlags |= modifierBits::function;
    std::string special = specialKeyCharacters(qtKey, keypad);
    std::string text = event.text().toStdString();
    bool printable = !text.empty() && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f;
    std::string ignoring;
    // Ctrl+C gives text 0x03, not printable, so both strings become "c"; Shift with Key_A gives
    // "A".
    if (!special.empty())
        ignoring = special;
    else if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        ignoring = char((event.modifiers() & Qt::ShiftModifier ? 'A' : 'a') + (qtKey - Qt::Key_A));
    else if (printable)
        ignoring = text;
    else if (qtKey >= 0x20 && qtKey < 0x7f)
        ignoring = char(qtKey);
    out.charactersIgnoringModifiers = ignoring;
    // Ctrl plays Command, which does not change the characters typed.
    out.characters = printable && !(event.modifiers() & Qt::ControlModifier) ? text : ignoring;
    return out;
}

} // namespace platform::qt
