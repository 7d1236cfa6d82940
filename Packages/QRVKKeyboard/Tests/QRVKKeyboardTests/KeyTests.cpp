/*
 * Checks the keyboard key model against one table of expected rows. The table gives each key's
 * code, display text and key equivalent, in the same order as allKeys(). Further tests check that
 * codes round-trip back to keys and that every 16-bit code outside the table names no key. They
 * also check that cast values naming no case read as empty text, that left and right modifier keys
 * share a glyph, and that a key is coded as its numeric code while an unknown code fails to
 * decode. A new key needs a row at the same position it takes in allKeys().
 */
#include "QRVKKeyboard/Keyboard/Key.hpp"

#include "Platform/Foundation/CodingError.hpp"
#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace QRVKKeyboard::Keyboard;

namespace {

// One expected row per key; an empty keyEquivalent is what the model must give for keys that type
// nothing, such as the modifier and volume keys.
struct KeyRow {
    Key key;
    std::uint16_t code;
    const char* displayString;
    const char* keyEquivalent;
};

// Every key in declaration order, as the keyboard model documents it.
const KeyRow keyRows[] = {
    { Key::return_, 36, "↩\uFE0E", "\r" },
    { Key::tab, 48, "⇥", "\t" },
    { Key::space, 49, " ", " " },
    { Key::delete_, 51, "⌫", "\x7f" },
    { Key::escape, 53, "⎋", "\x1b" },
    { Key::command, 55, "⌘", "" },
    { Key::shift, 56, "⇧", "" },
    { Key::capsLock, 57, "⇪", "" },
    { Key::option, 58, "⌥", "" },
    { Key::control, 59, "⌃", "" },
    { Key::rightShift, 60, "⇧", "" },
    { Key::rightOption, 61, "⌥", "" },
    { Key::rightControl, 62, "⌃", "" },
    { Key::function, 63, "fn", "" },
    { Key::volumeUp, 72, "VOL+", "" },
    { Key::volumeDown, 73, "VOL-", "" },
    { Key::mute, 74, "MUTE", "" },
    { Key::help, 114, "HELP", "\uF746" },
    { Key::home, 115, "↖\uFE0E", "\uF729" },
    { Key::pageUp, 116, "⇞", "\uF72C" },
    { Key::forwardDelete, 117, "⌦", "\uF728" },
    { Key::end, 119, "↘\uFE0E", "\uF72B" },
    { Key::pageDown, 121, "⇟", "\uF72D" },
    { Key::leftArrow, 123, "←", "\uF702" },
    { Key::rightArrow, 124, "→", "\uF703" },
    { Key::downArrow, 125, "↓", "\uF701" },
    { Key::upArrow, 126, "↑", "\uF700" },
    { Key::f1, 122, "F1", "\uF704" },
    { Key::f2, 120, "F2", "\uF705" },
    { Key::f3, 99, "F3", "\uF706" },
    { Key::f4, 118, "F4", "\uF707" },
    { Key::f5, 96, "F5", "\uF708" },
    { Key::f6, 97, "F6", "\uF709" },
    { Key::f7, 98, "F7", "\uF70A" },
    { Key::f8, 100, "F8", "\uF70B" },
    { Key::f9, 101, "F9", "\uF70C" },
    { Key::f10, 109, "F10", "\uF70D" },
    { Key::f11, 103, "F11", "\uF70E" },
    { Key::f12, 111, "F12", "\uF70F" },
    { Key::f13, 105, "F13", "\uF710" },
    { Key::f14, 107, "F14", "\uF711" },
    { Key::f15, 113, "F15", "\uF712" },
    { Key::f16, 106, "F16", "\uF713" },
    { Key::f17, 64, "F17", "\uF714" },
    { Key::f18, 79, "F18", "\uF715" },
    { Key::f19, 80, "F19", "\uF716" },
    { Key::f20, 90, "F20", "\uF717" },
    { Key::a, 0, "a", "a" },
    { Key::b, 11, "b", "b" },
    { Key::c, 8, "c", "c" },
    { Key::d, 2, "d", "d" },
    { Key::e, 14, "e", "e" },
    { Key::f, 3, "f", "f" },
    { Key::g, 5, "g", "g" },
    { Key::h, 4, "h", "h" },
    { Key::i, 34, "i", "i" },
    { Key::j, 38, "j", "j" },
    { Key::k, 40, "k", "k" },
    { Key::l, 37, "l", "l" },
    { Key::m, 46, "m", "m" },
    { Key::n, 45, "n", "n" },
    { Key::o, 31, "o", "o" },
    { Key::p, 35, "p", "p" },
    { Key::q, 12, "q", "q" },
    { Key::r, 15, "r", "r" },
    { Key::s, 1, "s", "s" },
    { Key::t, 17, "t", "t" },
    { Key::u, 32, "u", "u" },
    { Key::v, 9, "v", "v" },
    { Key::w, 13, "w", "w" },
    { Key::x, 7, "x", "x" },
    { Key::y, 16, "y", "y" },
    { Key::z, 6, "z", "z" },
    { Key::_0, 29, "0", "0" },
    { Key::_1, 18, "1", "1" },
    { Key::_2, 19, "2", "2" },
    { Key::_3, 20, "3", "3" },
    { Key::_4, 21, "4", "4" },
    { Key::_5, 23, "5", "5" },
    { Key::_6, 22, "6", "6" },
    { Key::_7, 26, "7", "7" },
    { Key::_8, 28, "8", "8" },
    { Key::_9, 25, "9", "9" },
    { Key::equals, 24, "=", "=" },
    { Key::minus, 27, "-", "-" },
    { Key::semicolon, 41, ";", ";" },
    { Key::apostrophe, 39, "'", "'" },
    { Key::comma, 43, ",", "," },
    { Key::period, 47, ".", "." },
    { Key::forwardSlash, 44, "/", "/" },
    { Key::backslash, 42, "\\", "\\" },
    { Key::grave, 50, "`", "`" },
    { Key::leftBracket, 33, "[", "[" },
    { Key::rightBracket, 30, "]", "]" },
    { Key::keypadDecimal, 65, ".", "." },
    { Key::keypadMultiply, 67, "*", "*" },
    { Key::keypadPlus, 69, "+", "+" },
    { Key::keypadClear, 71, "⌧", "\uF739" },
    { Key::keypadDivide, 75, "/", "/" },
    { Key::keypadEnter, 76, "⌤", "\x03" },
    { Key::keypadMinus, 78, "-", "-" },
    { Key::keypadEquals, 81, "=", "=" },
    { Key::keypad0, 82, "0", "0" },
    { Key::keypad1, 83, "1", "1" },
    { Key::keypad2, 84, "2", "2" },
    { Key::keypad3, 85, "3", "3" },
    { Key::keypad4, 86, "4", "4" },
    { Key::keypad5, 87, "5", "5" },
    { Key::keypad6, 88, "6", "6" },
    { Key::keypad7, 89, "7", "7" },
    { Key::keypad8, 91, "8", "8" },
    { Key::keypad9, 92, "9", "9" },
};

} // namespace

TEST(Keys, EveryKeyHasItsCodeDisplayStringAndKeyEquivalentInDeclarationOrder)
{
    // ASSERT rather than EXPECT, so a count mismatch stops the test before allKeys()[i] is read
    // past its end.
    ASSERT_EQ(std::size(keyRows), allKeys().size());
    for (std::size_t i = 0; i < std::size(keyRows); ++i) {
        const auto& row = keyRows[i];
        // Labels any failure in the loop with the key's case name, since the index alone does not
        // say which row broke.
        SCOPED_TRACE(std::string(caseName(row.key)));
        EXPECT_EQ(allKeys()[i], row.key);
        EXPECT_EQ(keyCode(row.key), row.code);
        // The reverse lookup also requires every code in the table to be unique; if two rows
        // shared a code, one of them would fail here.
        EXPECT_EQ(keyFromKeyCode(row.code), row.key);
        EXPECT_EQ(keyDisplayString(row.key), row.displayString);
        EXPECT_EQ(keyEquivalent(row.key), row.keyEquivalent);
    }
}

// Scans the whole 16-bit code space, so a code the model maps but the table lacks is caught as
// well.
TEST(Keys, CodesOutsideTheTableNameNoKey)
{
    // Codes that are allowed to resolve; every other code must give no key.
    std::set<std::uint16_t> known;
    for (const auto& row : keyRows)
        known.insert(row.code);
    // The counter is 32-bit because a 16-bit counter wraps after 0xFFFF and `code <= 0xFFFF` would
    // never turn false.
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        if (!known.contains(static_cast<std::uint16_t>(code))) {
            // ASSERT stops at the first stray code and reports it, instead of piling up thousands
            // of failures.
            ASSERT_FALSE(keyFromKeyCode(static_cast<std::uint16_t>(code))) << code;
        }
    }
    // The right Command key has no case of its own.
    EXPECT_FALSE(keyFromRawValue(54));
    // Spot checks both ends of the table: 0 is the lowest code and 126 the highest.
    EXPECT_EQ(keyFromKeyCode(0), Key::a);
    EXPECT_EQ(keyFromKeyCode(126), Key::upArrow);
}

// The text functions must tolerate a Key value outside every named case and return empty text
// rather than some neighbour's text.
TEST(Keys, AValueThatNamesNoKeyReadsAsEmptyText)
{
    // Values made by a cast: a gap in the table (10, 54), just past it, and the far end.
    for (std::uint16_t raw : { 10, 54, 127, 0xFFFF }) {
        // 10 and 54 fall between table codes, 127 is one past the highest code, and 0xFFFF is the
        // largest 16-bit value.
        auto key = static_cast<Key>(raw);
        EXPECT_EQ(keyDisplayString(key), "") << raw;
        EXPECT_EQ(keyEquivalent(key), "") << raw;
        EXPECT_EQ(caseName(key), "") << raw;
    }
}

// Equal glyphs must not make the keys compare equal; the keypad 7 likewise shows the same "7" as
// the main-row 7.
TEST(Keys, LeftAndRightModifierKeysShareAGlyphButStayDistinct)
{
    EXPECT_NE(Key::shift, Key::rightShift);
    EXPECT_EQ(keyDisplayString(Key::shift), keyDisplayString(Key::rightShift));
    EXPECT_EQ(keyDisplayString(Key::option), keyDisplayString(Key::rightOption));
    EXPECT_EQ(keyDisplayString(Key::control), keyDisplayString(Key::rightControl));
    EXPECT_EQ(keyDisplayString(Key::keypad7), keyDisplayString(Key::_7));
}

TEST(Keys, AKeyIsCodedAsItsCodeAndAnUnknownCodeFailsToDecode)
{
    // A key is coded as its key code, not its position: a is 48th in declaration order yet encodes
    // as 0.
    EXPECT_EQ(platform::Encoder::encodeToValue(Key::a), platform::Value(0));
    EXPECT_EQ(platform::Encoder::encodeToValue(Key::f5), platform::Value(96));
    platform::Value escape(53);
    EXPECT_EQ(decodeKey(platform::Decoder(escape)), Key::escape);
    // 127 is past the table and 54 is a gap; -1 and 70000 fall outside 16 bits. Each must raise a
    // DecodingError of kind dataCorrupted, not some other error.
    for (int code : { 127, 54, -1, 70000 }) {
        platform::Value value(code);
        try {
            decodeKey(platform::Decoder(value));
            // Reached only when decodeKey returned instead of throwing.
            ADD_FAILURE() << code << " decoded";
        } catch (const platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), platform::DecodingError::Kind::dataCorrupted) << code;
        }
    }
}
