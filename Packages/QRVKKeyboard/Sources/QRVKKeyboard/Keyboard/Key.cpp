/*
 * Maps each Key to its case name, its display glyph and its key equivalent. Everything comes from
 * one constant list, keyInfos. A lookup table from key code to list position is built from that
 * list at compile time. The table feeds two users: keyCodeNamesKey, which keyFromKeyCode in the
 * header reads, and position(), which all three text getters use. The texts are copied into
 * std::string once, on first use, because the getters hand out references. A key is encoded and
 * decoded as its raw code.
 */
#include "QRVKKeyboard/Keyboard/Key.hpp"

#include <optional>

namespace QRVKKeyboard::Keyboard {

namespace {

    // One row of the key list: the key, its case name, the glyph shown in shortcut texts, and the
    // key-equivalent text (empty when the key cannot be one).
    struct KeyInfo {
        Key key;
        std::string_view name;
        std::string_view displayString;
        std::string_view keyEquivalent;
    };

    // The one list of keys and their texts; the code lookup and both text lookups come from it.
    // Key equivalents from U+F700 up are the platform's function-key characters.
    constexpr std::array<KeyInfo, keyCount> keyInfos { {
        { Key::return_, "return", "↩\uFE0E", "\r" },
        { Key::tab, "tab", "⇥", "\t" },
        { Key::space, "space", " ", " " },
        { Key::delete_, "delete", "⌫", "\x7f" },
        { Key::escape, "escape", "⎋", "\x1b" },
        { Key::command, "command", "⌘", "" },
        { Key::shift, "shift", "⇧", "" },
        { Key::capsLock, "capsLock", "⇪", "" },
        { Key::option, "option", "⌥", "" },
        { Key::control, "control", "⌃", "" },
        { Key::rightShift, "rightShift", "⇧", "" },
        { Key::rightOption, "rightOption", "⌥", "" },
        { Key::rightControl, "rightControl", "⌃", "" },
        { Key::function, "function", "fn", "" },
        { Key::volumeUp, "volumeUp", "VOL+", "" },
        { Key::volumeDown, "volumeDown", "VOL-", "" },
        { Key::mute, "mute", "MUTE", "" },
        { Key::help, "help", "HELP", "\uF746" },
        { Key::home, "home", "↖\uFE0E", "\uF729" },
        { Key::pageUp, "pageUp", "⇞", "\uF72C" },
        { Key::forwardDelete, "forwardDelete", "⌦", "\uF728" },
        { Key::end, "end", "↘\uFE0E", "\uF72B" },
        { Key::pageDown, "pageDown", "⇟", "\uF72D" },
        { Key::leftArrow, "leftArrow", "←", "\uF702" },
        { Key::rightArrow, "rightArrow", "→", "\uF703" },
        { Key::downArrow, "downArrow", "↓", "\uF701" },
        { Key::upArrow, "upArrow", "↑", "\uF700" },
        { Key::f1, "f1", "F1", "\uF704" },
        { Key::f2, "f2", "F2", "\uF705" },
        { Key::f3, "f3", "F3", "\uF706" },
        { Key::f4, "f4", "F4", "\uF707" },
        { Key::f5, "f5", "F5", "\uF708" },
        { Key::f6, "f6", "F6", "\uF709" },
        { Key::f7, "f7", "F7", "\uF70A" },
        { Key::f8, "f8", "F8", "\uF70B" },
        { Key::f9, "f9", "F9", "\uF70C" },
        { Key::f10, "f10", "F10", "\uF70D" },
        { Key::f11, "f11", "F11", "\uF70E" },
        { Key::f12, "f12", "F12", "\uF70F" },
        { Key::f13, "f13", "F13", "\uF710" },
        { Key::f14, "f14", "F14", "\uF711" },
        { Key::f15, "f15", "F15", "\uF712" },
        { Key::f16, "f16", "F16", "\uF713" },
        { Key::f17, "f17", "F17", "\uF714" },
        { Key::f18, "f18", "F18", "\uF715" },
        { Key::f19, "f19", "F19", "\uF716" },
        { Key::f20, "f20", "F20", "\uF717" },
        { Key::a, "a", "a", "a" },
        { Key::b, "b", "b", "b" },
        { Key::c, "c", "c", "c" },
        { Key::d, "d", "d", "d" },
        { Key::e, "e", "e", "e" },
        { Key::f, "f", "f", "f" },
        { Key::g, "g", "g", "g" },
        { Key::h, "h", "h", "h" },
        { Key::i, "i", "i", "i" },
        { Key::j, "j", "j", "j" },
        { Key::k, "k", "k", "k" },
        { Key::l, "l", "l", "l" },
        { Key::m, "m", "m", "m" },
        { Key::n, "n", "n", "n" },
        { Key::o, "o", "o", "o" },
        { Key::p, "p", "p", "p" },
        { Key::q, "q", "q", "q" },
        { Key::r, "r", "r", "r" },
        { Key::s, "s", "s", "s" },
        { Key::t, "t", "t", "t" },
        { Key::u, "u", "u", "u" },
        { Key::v, "v", "v", "v" },
        { Key::w, "w", "w", "w" },
        { Key::x, "x", "x", "x" },
        { Key::y, "y", "y", "y" },
        { Key::z, "z", "z", "z" },
        { Key::_0, "_0", "0", "0" },
        { Key::_1, "_1", "1", "1" },
        { Key::_2, "_2", "2", "2" },
        { Key::_3, "_3", "3", "3" },
        { Key::_4, "_4", "4", "4" },
        { Key::_5, "_5", "5", "5" },
        { Key::_6, "_6", "6", "6" },
        { Key::_7, "_7", "7", "7" },
        { Key::_8, "_8", "8", "8" },
        { Key::_9, "_9", "9", "9" },
        { Key::equals, "equals", "=", "=" },
        { Key::minus, "minus", "-", "-" },
        { Key::semicolon, "semicolon", ";", ";" },
        { Key::apostrophe, "apostrophe", "'", "'" },
        { Key::comma, "comma", ",", "," },
        { Key::period, "period", ".", "." },
        { Key::forwardSlash, "forwardSlash", "/", "/" },
        { Key::backslash, "backslash", "\\", "\\" },
        { Key::grave, "grave", "`", "`" },
        { Key::leftBracket, "leftBracket", "[", "[" },
        { Key::rightBracket, "rightBracket", "]", "]" },
        { Key::keypadDecimal, "keypadDecimal", ".", "." },
        { Key::keypadMultiply, "keypadMultiply", "*", "*" },
        { Key::keypadPlus, "keypadPlus", "+", "+" },
        { Key::keypadClear, "keypadClear", "⌧", "\uF739" },
        { Key::keypadDivide, "keypadDivide", "/", "/" },
        { Key::keypadEnter, "keypadEnter", "⌤", "\x03" },
        { Key::keypadMinus, "keypadMinus", "-", "-" },
        { Key::keypadEquals, "keypadEquals", "=", "=" },
        { Key::keypad0, "keypad0", "0", "0" },
        { Key::keypad1, "keypad1", "1", "1" },
        { Key::keypad2, "keypad2", "2", "2" },
        { Key::keypad3, "keypad3", "3", "3" },
        { Key::keypad4, "keypad4", "4", "4" },
        { Key::keypad5, "keypad5", "5", "5" },
        { Key::keypad6, "keypad6", "6", "6" },
        { Key::keypad7, "keypad7", "7", "7" },
        { Key::keypad8, "keypad8", "8", "8" },
        { Key::keypad9, "keypad9", "9", "9" },
    } };

    // Sets the size of the code table, so every key in the list must have a raw value no higher
    // than this (upArrow, 126, is the highest).
    constexpr std::uint16_t highestCode = detail::highestKeyCode;
    // Fits in int16 beside the positions, which run 0 to 111.
    constexpr std::int16_t noKey = -1;

    // Code to position in keyInfos, -1 for codes that name no key.
    constexpr std::array<std::int16_t, highestCode + 1> makeCodeTable()
    {
        std::array<std::int16_t, highestCode + 1> table {};
        // The zero-filled table is overwritten with -1 because 0 is a real position (return_);
        // left at zero, every unused code would look like return_.
        for (auto& entry : table)
            entry = noKey;
        for (std::size_t i = 0; i < keyInfos.size(); ++i)
            table[rawValue(keyInfos[i].key)] = static_cast<std::int16_t>(i);
        return table;
    }
    // constexpr, so it exists before any dynamic initialisation and keyCodeNamesKey below can be
    // built from it.
    constexpr auto codeTable = makeCodeTable();

    // Strings are handed out by reference, so they are made once from the constant list.
    struct KeyStrings {
        std::array<std::string, keyCount> displayStrings;
        std::array<std::string, keyCount> keyEquivalents;
    };

    const KeyStrings& strings()
    {
        // A function-local static, so it is built once on first call; the language makes that
        // first initialisation thread-safe.
        static const KeyStrings made = [] {
            KeyStrings out;
            for (std::size_t i = 0; i < keyInfos.size(); ++i) {
                // Same index as keyInfos, so a position found by position() picks the matching
                // string.
                out.displayStrings[i] = std::string(keyInfos[i].displayString);
                out.keyEquivalents[i] = std::string(keyInfos[i].keyEquivalent);
            }
            return out;
        }();
        return made;
    }

    // The key's place in keyInfos; nothing for a value that names no key (one made by a cast or
    // read from damaged memory rather than from the list).
    std::optional<std::size_t> position(Key key)
    {
        auto code = rawValue(key);
        // The size test covers casts above 126 (e.g. static_cast<Key>(200)). The -1 test covers
        // gaps such as 54, the right Command key, which has no case.
        if (code >= codeTable.size() || codeTable[code] == noKey)
            return std::nullopt;
        return static_cast<std::size_t>(codeTable[code]);
    }

    // Gives the getters something to return by reference for an unknown key that outlives the
    // call.
    const std::string& emptyString()
    {
        static const std::string empty;
        return empty;
    }

} // namespace

// constinit makes this constant-initialised, so keyFromKeyCode can be used during other files'
// static initialisation. Each entry is true just where the code table holds a position, e.g. [36]
// is true and [54] is false.
constinit const std::array<bool, detail::highestKeyCode + 1> detail::keyCodeNamesKey = [] {
    std::array<bool, highestCode + 1> table {};
    for (std::size_t code = 0; code < table.size(); ++code)
        table[code] = codeTable[code] != noKey;
    return table;
}();

const std::array<Key, keyCount>& allKeys()
{
    // Built once in keyInfos order, which matches the enum's declaration order.
    static const std::array<Key, keyCount> keys = [] {
        std::array<Key, keyCount> out {};
        for (std::size_t i = 0; i < keyInfos.size(); ++i)
            out[i] = keyInfos[i].key;
        return out;
    }();
    return keys;
}

const std::string& keyDisplayString(Key key)
{
    auto found = position(key);
    // A value that names no key gets the shared empty string, not an error.
    return found ? strings().displayStrings[*found] : emptyString();
}

const std::string& keyEquivalent(Key key)
{
    auto found = position(key);
    return found ? strings().keyEquivalents[*found] : emptyString();
}

std::string_view caseName(Key key)
{
    auto found = position(key);
    // An unknown value gets an empty view; the names point into constant data, so views stay
    // valid.
    return found ? keyInfos[*found].name : std::string_view();
}

void encode(platform::Encoder& encoder, Key key)
{
    // Written as a bare number, e.g. Key::f5 becomes 96.
    encoder.singleValueContainer().encode(rawValue(key));
}

Key decodeKey(const platform::Decoder& decoder)
{
    // keyFromKeyCode is the validator, so a code such as 54 or 127 yields no key.
    return platform::decodeRawValue<std::uint16_t>(decoder, keyFromKeyCode);
}

} // namespace QRVKKeyboard::Keyboard
