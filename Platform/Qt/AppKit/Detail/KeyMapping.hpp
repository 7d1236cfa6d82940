#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::qt {

// The modifier bits of our events (the platform's values). On Linux the Ctrl key plays Command, the
// Super key Control and Alt Option.
namespace modifierBits {
    inline constexpr std::uint64_t capsLock = 0x10000;
    inline constexpr std::uint64_t shift = 0x20000;
    inline constexpr std::uint64_t control = 0x40000;
    inline constexpr std::uint64_t option = 0x80000;
    inline constexpr std::uint64_t command = 0x100000;
    inline constexpr std::uint64_t numericPad = 0x200000;
    inline constexpr std::uint64_t function = 0x800000;
} // namespace modifierBits

// Our modifier bits for a Qt keyboard-modifier mask (Qt::KeyboardModifiers as an integer).
std::uint64_t modifierFlagsFromQt(int qtModifiers);

// The platform's virtual key code for a Qt key (Qt::Key as an integer); `keypad` says the key came
// from the numeric keypad. Shifted symbols map to the key that types them on a US layout. Nothing for
// keys the platform's keyboard has no code for.
std::optional<std::uint16_t> virtualKeyCodeFromQt(int qtKey, bool keypad);

// The characters the platform reports for a special key (arrows, function keys, Return, Escape,
// delete, ...), UTF-8; empty for keys that type ordinary text.
std::string specialKeyCharacters(int qtKey, bool keypad);

// Whether a Qt key is a modifier key on its own (its presses are flag changes).
bool isModifierKey(int qtKey);

// Whether the platform flags a key as a function key (arrows, F-keys, Home, End, Page Up/Down, ...).
bool isFunctionKey(int qtKey);

} // namespace platform::qt
