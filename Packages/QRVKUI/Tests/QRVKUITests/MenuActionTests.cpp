/*
 * Tests how MenuAction maps its title, shortcut and state onto the menu item it holds. They cover
 * separators and the return from a separator to an ordinary item. They check the key equivalents
 * made from shortcuts, and that copies share one item. The item is read back through menuItem(),
 * and the pointer it returns can change when a title change swaps the item.
 */
#include "QRVKUI/Menus/MenuAction.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/Window.hpp"

#include <gtest/gtest.h>

using namespace QRVKUI;
using namespace QRVKKeyboard;
using platform::ControlStateValue;
using platform::ModifierFlags;

TEST(MenuActionTest, SeparatorTitlesAndBack)
{
    // The title "-" must produce a separator even though a state is given.
    MenuAction separator("-", std::nullopt, ControlStateValue::off);
    EXPECT_TRUE(separator.menuItem()->isSeparatorItem());
    // An empty title must give an ordinary item with an empty title, not a separator.
    MenuAction empty("", std::nullopt, ControlStateValue::on);
    EXPECT_FALSE(empty.menuItem()->isSeparatorItem());
    EXPECT_EQ(empty.menuItem()->title(), "");

    // A title without the dash makes an ordinary item again, with the shortcut and state.
    separator.setKeyShortcut(KeyShortcut(Keyboard::Key::s, { KeyModifier::command }));
    separator.setState(ControlStateValue::on);
    // The shortcut and state were set while the action was a separator. They must carry over to
    // the ordinary item this title makes, so the key equivalent reads "s".
    separator.setTitle("Save");
    EXPECT_FALSE(separator.menuItem()->isSeparatorItem());
    EXPECT_EQ(separator.menuItem()->title(), "Save");
    EXPECT_EQ(separator.menuItem()->keyEquivalent(), "s");
    EXPECT_EQ(separator.menuItem()->state(), ControlStateValue::on);

    auto before = separator.menuItem();
    // "-- section" also gives a separator, and making one swaps in a new item object, which is why
    // the pointer differs from before.
    separator.setTitle("-- section");
    EXPECT_TRUE(separator.menuItem()->isSeparatorItem());
    EXPECT_NE(separator.menuItem(), before);

    // Copies share the item until one replaces it.
    MenuAction copy = empty;
    EXPECT_EQ(copy.menuItem(), empty.menuItem());
    copy.setState(ControlStateValue::off);
    EXPECT_EQ(empty.menuItem()->state(), ControlStateValue::off);
}

TEST(MenuActionTest, ShortcutsGiveKeyEquivalentsThatFire)
{
    struct Case {
        Keyboard::Key key;
        const char* keyEquivalent;
        // Each case pairs a key with the key equivalent the item must carry and the characters a
        // key event for that key reports; these strings are compared as they stand.
        const char* typed; // what the keyboard reports for the key
    } cases[] = {
        { Keyboard::Key::return_, "\r", "\r" },
        { Keyboard::Key::f5, "\xEF\x9C\x88", "\xEF\x9C\x88" },
        { Keyboard::Key::leftArrow, "\xEF\x9C\x82", "\xEF\x9C\x82" },
    };
    auto app = platform::Application::shared();
    for (auto& c : cases) {
        MenuAction action("Go", KeyShortcut(c.key, { KeyModifier::command }), ControlStateValue::off);
        EXPECT_EQ(action.menuItem()->keyEquivalent(), c.keyEquivalent);
        EXPECT_EQ(action.menuItem()->keyEquivalentModifierMask(), ModifierFlags::command);
        // The event carries the command modifier, the case's characters and the key's enum value
        // cast to a 16-bit key code, so matching can use the characters or the code.
        auto event = platform::Event::keyEvent(platform::EventType::keyDown, {}, ModifierFlags::command, 0, 0, c.typed,
            c.typed, false, static_cast<std::uint16_t>(c.key));
        // The key's case name is streamed into the failure message to show which table row failed.
        EXPECT_TRUE(action.menuItem()->matchesKeyEquivalent(*event)) << Keyboard::caseName(c.key);
    }
    // With no shortcut, the item gets an empty key equivalent and an empty modifier mask.
    MenuAction plain("Plain", std::nullopt, ControlStateValue::off);
    EXPECT_EQ(plain.menuItem()->keyEquivalent(), "");
    EXPECT_TRUE(plain.menuItem()->keyEquivalentModifierMask().isEmpty());
}
