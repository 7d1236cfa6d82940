/*
 * Checks, case by case, the tables that turn Qt's modifiers, keys and special keys into the
 * platform's modifier flags, virtual key codes and characters.
 */
#include "Platform/Qt/AppKit/Detail/KeyMapping.hpp"

#include <Qt>
#include <gtest/gtest.h>

using namespace platform::qt;

namespace {

TEST(KeyMapping, CtrlPlaysCommandSuperControlAltOption)
{
    struct Case {
        int qt;
        std::uint64_t flags;
    };
    const Case cases[] = {
        { Qt::ShiftModifier, 0x20000 },
        { Qt::ControlModifier, 0x100000 },
        { Qt::MetaModifier, 0x40000 },
        { Qt::AltModifier, 0x80000 },
        { Qt::ControlModifier | Qt::ShiftModifier, 0x120000 },
        { Qt::NoModifier, 0 },
    };
    // Flags combine by bitwise or: Control with Shift gives 0x100000 | 0x20000 = 0x120000, and no
    // modifier gives 0.
    for (auto& c : cases)
        EXPECT_EQ(modifierFlagsFromQt(c.qt), c.flags) << c.qt;
}

TEST(KeyMapping, KeysMapToThePlatformsVirtualKeyCodes)
{
    struct Case {
        int key;
        bool keypad;
        int code;
    };
    // The keypad flag accompanies keys read from the keypad, such as Enter (0x4C) and 5, while
    // Return uses 0x24. A shifted symbol takes the code of the key that types it.
    const Case cases[] = {
        { Qt::Key_A, false, 0x00 }, { Qt::Key_W, false, 0x0D }, { Qt::Key_Period, false, 0x2F },
        { Qt::Key_Return, false, 0x24 }, { Qt::Key_Enter, true, 0x4C }, { Qt::Key_Escape, false, 0x35 },
        { Qt::Key_Space, false, 0x31 }, { Qt::Key_Left, false, 0x7B }, { Qt::Key_F1, false, 0x7A },
        { Qt::Key_5, true, 0x57 }, { Qt::Key_Exclam, false, 0x12 }, // Shift-1
        { Qt::Key_Control, false, 0x37 }, // Command
        { Qt::Key_Meta, false, 0x3B }, // Control
    };
    for (auto& c : cases) {
        auto code = virtualKeyCodeFromQt(c.key, c.keypad);
        ASSERT_TRUE(code) << c.key;
        EXPECT_EQ(*code, c.code) << c.key;
    }
    // A key with no platform code gives an empty optional.
    EXPECT_FALSE(virtualKeyCodeFromQt(Qt::Key_Launch0, false));
}

TEST(KeyMapping, SpecialKeysReportThePlatformsCharacters)
{
    EXPECT_EQ(specialKeyCharacters(Qt::Key_Return, false), "\r");
    EXPECT_EQ(specialKeyCharacters(Qt::Key_Escape, false), "\x1b");
    // One private-use character, encoded as three UTF-8 bytes.
    EXPECT_EQ(specialKeyCharacters(Qt::Key_Up, false), "\xEF\x9C\x80"); // U+F700
    // A printable key has no special characters and gives an empty string.
    EXPECT_EQ(specialKeyCharacters(Qt::Key_A, false), "");
    EXPECT_TRUE(isModifierKey(Qt::Key_Control));
    EXPECT_TRUE(isFunctionKey(Qt::Key_F5));
    EXPECT_FALSE(isFunctionKey(Qt::Key_A));
}

} // namespace
