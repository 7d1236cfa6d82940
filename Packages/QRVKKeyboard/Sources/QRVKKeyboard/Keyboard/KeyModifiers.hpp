#pragma once

#include "Platform/AppKit/Event.hpp"
#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace QRVKKeyboard {

// One of the four modifier keys. On Linux Ctrl plays Command, Super Control and Alt Option; the
// glyphs stay the platform's own.
enum class KeyModifier { option, shift, control, command };

inline constexpr std::array<KeyModifier, 4> allKeyModifiers { KeyModifier::option, KeyModifier::shift,
    KeyModifier::control, KeyModifier::command };

// The short text stored in shortcut files: "opt", "sh", "ctrl", "cmd".
std::string identifier(KeyModifier modifier);
// The glyph: "⌥", "⇧", "⌃", "⌘".
std::string stringValue(KeyModifier modifier);
// The case name: "option", "shift", "control", "command".
std::string caseName(KeyModifier modifier);
// The modifier's bit among the platform's modifier flags.
platform::ModifierFlags flag(KeyModifier modifier);

// Keyed form of a case without raw value: { "shift": {} }.
void encode(platform::Encoder& encoder, KeyModifier modifier);
KeyModifier decodeKeyModifier(const platform::Decoder& decoder);

// Which modifier keys take part in an event or a shortcut. A set: no order, no duplicates.
struct KeyModifiers {
    std::set<KeyModifier> modifiers;

    KeyModifiers() = default;
    KeyModifiers(std::initializer_list<KeyModifier> list)
        : modifiers(list)
    {
    }
    explicit KeyModifiers(const std::vector<KeyModifier>& list)
        : modifiers(list.begin(), list.end())
    {
    }
    explicit KeyModifiers(std::set<KeyModifier> set)
        : modifiers(std::move(set))
    {
    }

    // The modifiers whose bits are set; bits of other keys (Caps Lock, fn, keypad, Help) are ignored.
    static KeyModifiers fromFlags(std::optional<platform::ModifierFlags> flags);
    static KeyModifiers fromEvent(const platform::Event& event);
    // Each of "ctrl", "sh", "opt", "cmd" found exactly (case-sensitive) in the list; others ignored.
    static KeyModifiers fromIdentifiers(const std::vector<std::string>& identifiers);
    // The text split at every "," (empty pieces dropped, blanks kept), then as fromIdentifiers.
    static KeyModifiers fromFlatIdentifiers(const std::string& flatIdentifiers);

    bool control() const { return contains(KeyModifier::control); }
    void setControl(bool value) { set(KeyModifier::control, value); }
    bool shift() const { return contains(KeyModifier::shift); }
    void setShift(bool value) { set(KeyModifier::shift, value); }
    bool option() const { return contains(KeyModifier::option); }
    void setOption(bool value) { set(KeyModifier::option, value); }
    bool command() const { return contains(KeyModifier::command); }
    void setCommand(bool value) { set(KeyModifier::command, value); }

    // Whether the set is exactly that one modifier. Writing true makes it so; writing false empties a
    // set that is exactly that modifier and leaves any other set alone.
    bool controlOnly() const { return isOnly(KeyModifier::control); }
    void setControlOnly(bool value) { setOnly(KeyModifier::control, value); }
    bool shiftOnly() const { return isOnly(KeyModifier::shift); }
    void setShiftOnly(bool value) { setOnly(KeyModifier::shift, value); }
    bool optionOnly() const { return isOnly(KeyModifier::option); }
    void setOptionOnly(bool value) { setOnly(KeyModifier::option, value); }
    bool commandOnly() const { return isOnly(KeyModifier::command); }
    void setCommandOnly(bool value) { setOnly(KeyModifier::command, value); }

    bool isModified() const { return !modifiers.empty(); }
    bool contains(KeyModifier modifier) const { return modifiers.contains(modifier); }

    // The members' bits and no other.
    platform::ModifierFlags flags() const;
    // The members' identifiers in ascending order: "cmd", "ctrl", "opt", "sh".
    std::vector<std::string> identifiers() const;
    // identifiers() joined by ","; empty for no modifiers.
    std::string flatIdentifiers() const;
    // The glyphs in the order Control, Shift, Option, Command ("⌃⇧⌥⌘").
    std::string stringValue() const;
    std::string description() const { return stringValue(); }

    bool operator==(const KeyModifiers&) const = default;

    // { "modifiers": [ { "<case>": {} }, ... ] }; decoding needs the key.
    void encode(platform::Encoder& encoder) const;
    static KeyModifiers decode(const platform::Decoder& decoder);

private:
    void set(KeyModifier modifier, bool value);
    bool isOnly(KeyModifier modifier) const { return modifiers.size() == 1 && contains(modifier); }
    void setOnly(KeyModifier modifier, bool value);
};

// The modifier set of some flags, as KeyModifiers::fromFlags.
KeyModifiers keyModifiers(platform::ModifierFlags flags);

} // namespace QRVKKeyboard

template <> struct std::hash<QRVKKeyboard::KeyModifiers> {
    std::size_t operator()(const QRVKKeyboard::KeyModifiers& value) const noexcept;
};
