#pragma once

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Keys are named by the platform's virtual key codes, never by the characters they type, so a
// shortcut means the same physical key whatever the keyboard layout.
namespace QRVKKeyboard::Keyboard {

// One physical key of the keyboard; the raw value is the virtual key code that key events report.
// The right Command key (54) has no case of its own.
enum class Key : std::uint16_t {
    return_ = 36,
    tab = 48,
    space = 49,
    delete_ = 51,
    escape = 53,
    command = 55,
    shift = 56,
    capsLock = 57,
    option = 58,
    control = 59,
    rightShift = 60,
    rightOption = 61,
    rightControl = 62,
    function = 63,
    volumeUp = 72,
    volumeDown = 73,
    mute = 74,
    help = 114,
    home = 115,
    pageUp = 116,
    forwardDelete = 117,
    end = 119,
    pageDown = 121,
    leftArrow = 123,
    rightArrow = 124,
    downArrow = 125,
    upArrow = 126,
    f1 = 122,
    f2 = 120,
    f3 = 99,
    f4 = 118,
    f5 = 96,
    f6 = 97,
    f7 = 98,
    f8 = 100,
    f9 = 101,
    f10 = 109,
    f11 = 103,
    f12 = 111,
    f13 = 105,
    f14 = 107,
    f15 = 113,
    f16 = 106,
    f17 = 64,
    f18 = 79,
    f19 = 80,
    f20 = 90,
    a = 0,
    b = 11,
    c = 8,
    d = 2,
    e = 14,
    f = 3,
    g = 5,
    h = 4,
    i = 34,
    j = 38,
    k = 40,
    l = 37,
    m = 46,
    n = 45,
    o = 31,
    p = 35,
    q = 12,
    r = 15,
    s = 1,
    t = 17,
    u = 32,
    v = 9,
    w = 13,
    x = 7,
    y = 16,
    z = 6,
    _0 = 29,
    _1 = 18,
    _2 = 19,
    _3 = 20,
    _4 = 21,
    _5 = 23,
    _6 = 22,
    _7 = 26,
    _8 = 28,
    _9 = 25,
    equals = 24,
    minus = 27,
    semicolon = 41,
    apostrophe = 39,
    comma = 43,
    period = 47,
    forwardSlash = 44,
    backslash = 42,
    grave = 50,
    leftBracket = 33,
    rightBracket = 30,
    keypadDecimal = 65,
    keypadMultiply = 67,
    keypadPlus = 69,
    keypadClear = 71,
    keypadDivide = 75,
    keypadEnter = 76,
    keypadMinus = 78,
    keypadEquals = 81,
    keypad0 = 82,
    keypad1 = 83,
    keypad2 = 84,
    keypad3 = 85,
    keypad4 = 86,
    keypad5 = 87,
    keypad6 = 88,
    keypad7 = 89,
    keypad8 = 91,
    keypad9 = 92,
};

inline constexpr std::size_t keyCount = 112;

constexpr std::uint16_t rawValue(Key key)
{
    return static_cast<std::uint16_t>(key);
}
constexpr std::uint16_t keyCode(Key key)
{
    return rawValue(key);
}

namespace detail {
    inline constexpr std::uint16_t highestKeyCode = 126;
    // Whether each code up to the highest names a key; made from the key list.
    extern const std::array<bool, highestKeyCode + 1> keyCodeNamesKey;
}

// The key with a virtual key code, or nothing. A key's raw value is its code, so this is one table
// read: it runs for every key-down the widgets see.
inline std::optional<Key> keyFromKeyCode(std::uint16_t keyCode)
{
    if (keyCode > detail::highestKeyCode || !detail::keyCodeNamesKey[keyCode])
        return std::nullopt;
    return static_cast<Key>(keyCode);
}
inline std::optional<Key> keyFromRawValue(std::uint16_t rawValue)
{
    return keyFromKeyCode(rawValue);
}

// Every key, in declaration order.
const std::array<Key, keyCount>& allKeys();

// The glyph or label that stands for the key in shortcut texts ("⌫", "F5", "a").
const std::string& keyDisplayString(Key key);
// What a menu item's or button's key equivalent takes for the key; empty for keys that cannot be one
// (the modifier keys, fn, the volume keys and mute).
const std::string& keyEquivalent(Key key);
// The case name ("return", "f5", "_1"), for logs.
std::string_view caseName(Key key);

// A key is coded as its key code, one number; a number that names no key fails to decode.
void encode(platform::Encoder& encoder, Key key);
Key decodeKey(const platform::Decoder& decoder);

} // namespace QRVKKeyboard::Keyboard
