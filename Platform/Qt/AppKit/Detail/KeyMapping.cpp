/*
 * Lookup tables and helpers that turn the toolkit's key values and modifier masks into the
 * platform's virtual key codes, modifier bits and special-key characters. Keypad keys are looked
 * up in their own table first and then in the main one. Special keys give characters from a fixed
 * run of code points, which a small encoder turns into UTF-8. Each table is built once, on first
 * use; the helpers keep no other state.
 */
#include "Platform/Qt/AppKit/Detail/KeyMapping.hpp"

#include "Platform/Log/NeverDestroyed.hpp"

#include <Qt>

#include <unordered_map>

namespace platform::qt {

namespace {

    // The platform's virtual key codes (positions on the ANSI keyboard).
    const std::unordered_map<int, std::uint16_t>& keyTable()
    {
        // Built on the first call; C++ makes that first build happen once even if threads race.
        // Several keys share a code: Tab and Backtab, Help and Insert, Meta and Super_L, and every
        // shifted symbol with its unshifted key.
        static const NeverDestroyed<std::unordered_map<int, std::uint16_t>> table(
            std::unordered_map<int, std::uint16_t> {
                { Qt::Key_A, 0x00 },
                { Qt::Key_S, 0x01 },
                { Qt::Key_D, 0x02 },
                { Qt::Key_F, 0x03 },
                { Qt::Key_H, 0x04 },
                { Qt::Key_G, 0x05 },
                { Qt::Key_Z, 0x06 },
                { Qt::Key_X, 0x07 },
                { Qt::Key_C, 0x08 },
                { Qt::Key_V, 0x09 },
                { Qt::Key_B, 0x0B },
                { Qt::Key_Q, 0x0C },
                { Qt::Key_W, 0x0D },
                { Qt::Key_E, 0x0E },
                { Qt::Key_R, 0x0F },
                { Qt::Key_Y, 0x10 },
                { Qt::Key_T, 0x11 },
                { Qt::Key_1, 0x12 },
                { Qt::Key_2, 0x13 },
                { Qt::Key_3, 0x14 },
                { Qt::Key_4, 0x15 },
                { Qt::Key_6, 0x16 },
                { Qt::Key_5, 0x17 },
                { Qt::Key_Equal, 0x18 },
                { Qt::Key_9, 0x19 },
                { Qt::Key_7, 0x1A },
                { Qt::Key_Minus, 0x1B },
                { Qt::Key_8, 0x1C },
                { Qt::Key_0, 0x1D },
                { Qt::Key_BracketRight, 0x1E },
                { Qt::Key_O, 0x1F },
                { Qt::Key_U, 0x20 },
                { Qt::Key_BracketLeft, 0x21 },
                { Qt::Key_I, 0x22 },
                { Qt::Key_P, 0x23 },
                { Qt::Key_Return, 0x24 },
                { Qt::Key_L, 0x25 },
                { Qt::Key_J, 0x26 },
                { Qt::Key_Apostrophe, 0x27 },
                { Qt::Key_K, 0x28 },
                { Qt::Key_Semicolon, 0x29 },
                { Qt::Key_Backslash, 0x2A },
                { Qt::Key_Comma, 0x2B },
                { Qt::Key_Slash, 0x2C },
                { Qt::Key_N, 0x2D },
                { Qt::Key_M, 0x2E },
                { Qt::Key_Period, 0x2F },
                { Qt::Key_Tab, 0x30 },
                { Qt::Key_Backtab, 0x30 },
                { Qt::Key_Space, 0x31 },
                { Qt::Key_QuoteLeft, 0x32 },
                { Qt::Key_Backspace, 0x33 },
                { Qt::Key_Escape, 0x35 },
                // Ctrl plays Command, Super plays Control, Alt plays Option.
                { Qt::Key_Control, 0x37 },
                { Qt::Key_Shift, 0x38 },
                { Qt::Key_CapsLock, 0x39 },
                { Qt::Key_Alt, 0x3A },
                { Qt::Key_AltGr, 0x3D },
                { Qt::Key_Meta, 0x3B },
                { Qt::Key_Super_L, 0x3B },
                { Qt::Key_Super_R, 0x3E },
                { Qt::Key_F17, 0x40 },
                { Qt::Key_VolumeUp, 0x48 },
                { Qt::Key_VolumeDown, 0x49 },
                { Qt::Key_VolumeMute, 0x4A },
                { Qt::Key_F18, 0x4F },
                { Qt::Key_F19, 0x50 },
                { Qt::Key_F20, 0x5A },
                { Qt::Key_F5, 0x60 },
                { Qt::Key_F6, 0x61 },
                { Qt::Key_F7, 0x62 },
                { Qt::Key_F3, 0x63 },
                { Qt::Key_F8, 0x64 },
                { Qt::Key_F9, 0x65 },
                { Qt::Key_F11, 0x67 },
                { Qt::Key_F13, 0x69 },
                { Qt::Key_F16, 0x6A },
                { Qt::Key_F14, 0x6B },
                { Qt::Key_F10, 0x6D },
                { Qt::Key_F12, 0x6F },
                { Qt::Key_F15, 0x71 },
                { Qt::Key_Help, 0x72 },
                { Qt::Key_Insert, 0x72 },
                { Qt::Key_Home, 0x73 },
                { Qt::Key_PageUp, 0x74 },
                { Qt::Key_Delete, 0x75 },
                { Qt::Key_F4, 0x76 },
                { Qt::Key_End, 0x77 },
                { Qt::Key_F2, 0x78 },
                { Qt::Key_PageDown, 0x79 },
                { Qt::Key_F1, 0x7A },
                { Qt::Key_Left, 0x7B },
                { Qt::Key_Right, 0x7C },
                { Qt::Key_Down, 0x7D },
                { Qt::Key_Up, 0x7E },
                // Shifted symbols: the key that types them on a US layout.
                { Qt::Key_Exclam, 0x12 },
                { Qt::Key_At, 0x13 },
                { Qt::Key_NumberSign, 0x14 },
                { Qt::Key_Dollar, 0x15 },
                { Qt::Key_Percent, 0x17 },
                { Qt::Key_AsciiCircum, 0x16 },
                { Qt::Key_Ampersand, 0x1A },
                { Qt::Key_Asterisk, 0x1C },
                { Qt::Key_ParenLeft, 0x19 },
                { Qt::Key_ParenRight, 0x1D },
                { Qt::Key_Underscore, 0x1B },
                { Qt::Key_Plus, 0x18 },
                { Qt::Key_BraceLeft, 0x21 },
                { Qt::Key_BraceRight, 0x1E },
                { Qt::Key_Bar, 0x2A },
                { Qt::Key_Colon, 0x29 },
                { Qt::Key_QuoteDbl, 0x27 },
                { Qt::Key_Less, 0x2B },
                { Qt::Key_Greater, 0x2F },
                { Qt::Key_Question, 0x2C },
                { Qt::Key_AsciiTilde, 0x32 },
            });
        return *table;
    }

    // Read only when the event carries the keypad modifier; period and comma both give the
    // keypad's decimal key, and the navigation keys map onto the digit positions they share.
    const std::unordered_map<int, std::uint16_t>& keypadTable()
    {
        static const NeverDestroyed<std::unordered_map<int, std::uint16_t>> table(
            std::unordered_map<int, std::uint16_t> {
                { Qt::Key_Period, 0x41 },
                { Qt::Key_Comma, 0x41 },
                { Qt::Key_Asterisk, 0x43 },
                { Qt::Key_Plus, 0x45 },
                { Qt::Key_Clear, 0x47 },
                { Qt::Key_NumLock, 0x47 },
                { Qt::Key_Slash, 0x4B },
                { Qt::Key_Enter, 0x4C },
                { Qt::Key_Minus, 0x4E },
                { Qt::Key_Equal, 0x51 },
                { Qt::Key_0, 0x52 },
                { Qt::Key_1, 0x53 },
                { Qt::Key_2, 0x54 },
                { Qt::Key_3, 0x55 },
                { Qt::Key_4, 0x56 },
                { Qt::Key_5, 0x57 },
                { Qt::Key_6, 0x58 },
                { Qt::Key_7, 0x59 },
                { Qt::Key_8, 0x5B },
                { Qt::Key_9, 0x5C },
                // Keypad keys without Num Lock arrive as navigation keys.
                { Qt::Key_Insert, 0x52 },
                { Qt::Key_End, 0x53 },
                { Qt::Key_Down, 0x54 },
                { Qt::Key_PageDown, 0x55 },
                { Qt::Key_Left, 0x56 },
                { Qt::Key_Right, 0x58 },
                { Qt::Key_Home, 0x59 },
                { Qt::Key_Up, 0x5B },
                { Qt::Key_PageUp, 0x5C },
                { Qt::Key_Delete, 0x41 },
            });
        return *table;
    }

    // Encodes as one, two or three UTF-8 bytes, so it covers code points below 0x10000 only, which
    // is all its callers pass.
    std::string utf8(char32_t c)
    {
        std::string out;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        return out;
    }

} // namespace

// Ctrl maps to command and Meta to control, as the key table's roles have it; Ctrl with Shift
// gives shift|command, and no modifiers give 0.
std::uint64_t modifierFlagsFromQt(int qtModifiers)
{
    std::uint64_t flags = 0;
    if (qtModifiers & Qt::ShiftModifier)
        flags |= modifierBits::shift;
    if (qtModifiers & Qt::ControlModifier)
        flags |= modifierBits::command;
    if (qtModifiers & Qt::MetaModifier)
        flags |= modifierBits::control;
    if (qtModifiers & Qt::AltModifier)
        flags |= modifierBits::option;
    if (qtModifiers & Qt::KeypadModifier)
        flags |= modifierBits::numericPad;
    return flags;
}

// A keypad key missing from the keypad table (Key_A, say) falls through to the main table rather
// than failing.
std::optional<std::uint16_t> virtualKeyCodeFromQt(int qtKey, bool keypad)
{
    if (keypad) {
        auto& table = keypadTable();
        if (auto found = table.find(qtKey); found != table.end())
            return found->second;
    }
    // Enter has no entry in the main table, so it gives the keypad's Enter code with or without
    // the keypad modifier.
    if (qtKey == Qt::Key_Enter)
        return std::uint16_t(0x4C);
    auto& table = keyTable();
    if (auto found = table.find(qtKey); found != table.end())
        return found->second;
    return std::nullopt;
}

// Empty for keys with no fixed characters, which leaves the caller to use the letter, the typed
// text or the key value.
std::string specialKeyCharacters(int qtKey, bool keypad)
{
    switch (qtKey) {
    case Qt::Key_Return:
        return "\r";
    case Qt::Key_Enter:
        return "\x03";
    case Qt::Key_Escape:
        return "\x1b";
    case Qt::Key_Tab:
        return "\t";
    case Qt::Key_Backtab:
        return "\x19";
    case Qt::Key_Backspace:
        return "\x7f";
    // Keypad arrows give empty text, so the caller uses what the key typed (a digit under Num
    // Lock); keypad Delete still gets its special character.
    case Qt::Key_Up:
        return keypad ? "" : utf8(0xF700);
    case Qt::Key_Down:
        return keypad ? "" : utf8(0xF701);
    case Qt::Key_Left:
        return keypad ? "" : utf8(0xF702);
    case Qt::Key_Right:
        return keypad ? "" : utf8(0xF703);
    case Qt::Key_Delete:
        return utf8(0xF728);
    case Qt::Key_Home:
        return utf8(0xF729);
    case Qt::Key_End:
        return utf8(0xF72B);
    case Qt::Key_PageUp:
        return utf8(0xF72C);
    case Qt::Key_PageDown:
        return utf8(0xF72D);
    case Qt::Key_Help:
    case Qt::Key_Insert:
        return utf8(0xF746);
    default:
        break;
    }
    // Function keys count up from 0xF704: F1 gives 0xF704, F3 gives 0xF706.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return utf8(0xF704 + char32_t(qtKey - Qt::Key_F1));
    return {};
}

// Modifier keys, Caps Lock among them, become flagsChanged events with no characters.
bool isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

// Keys for which the caller adds the function bit: every F-key up to F35 and the navigation and
// editing keys, keypad versions included.
bool isFunctionKey(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return true;
    switch (qtKey) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Delete:
    case Qt::Key_Help:
    case Qt::Key_Insert:
        return true;
    default:
        return false;
    }
}

} // namespace platform::qt
