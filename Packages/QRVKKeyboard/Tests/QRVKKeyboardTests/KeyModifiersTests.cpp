/*
 * Checks KeyModifiers, the set of option, shift, control and command, and its conversions: to and
 * from platform flag bits, to identifier texts and glyph strings in fixed orders, accessors for
 * membership and for sole membership, hashing, keyed coding, and the global current modifiers.
 * Flag conversion keeps only the four modifier bits, and identifier parsing takes only exact
 * comma-separated pieces.
 */
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"
#include "QRVKKeyboard/Keyboard/KeyboardGlobal.hpp"

#include "Platform/Foundation/CodingError.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace QRVKKeyboard;
using M = KeyModifier;

TEST(KeyModifier, IdentifiersGlyphsAndFlagBits)
{
    struct Case {
        KeyModifier modifier;
        const char* identifier;
        const char* glyph;
        std::uint64_t bit;
    };
    const Case cases[] = {
        { M::option, "opt", "⌥", 0x80000 },
        { M::shift, "sh", "⇧", 0x20000 },
        { M::control, "ctrl", "⌃", 0x40000 },
        { M::command, "cmd", "⌘", 0x100000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(identifier(c.modifier), c.identifier);
        EXPECT_EQ(stringValue(c.modifier), c.glyph);
        EXPECT_EQ(KeyModifiers { c.modifier }.flags().rawValue, c.bit);
        // Each modifier's bit must read back as that modifier alone.
        EXPECT_EQ(KeyModifiers::fromFlags(platform::ModifierFlags { c.bit }), KeyModifiers { c.modifier });
    }
}

TEST(KeyModifiers, FlagsKeepOnlyTheFourModifierBits)
{
    struct Case {
        std::optional<std::uint64_t> flags;
        KeyModifiers expected;
    };
    // 0x1A0000 is 0x100000 command, 0x80000 option and 0x20000 shift; 0x1F0000 adds 0x40000
    // control and 0x10000 Caps Lock, the last of which is dropped.
    const Case cases[] = {
        { 0x1A0000, { M::shift, M::option, M::command } },
        { 0x10000, {} }, // Caps Lock alone
        { 0xE10000, {} }, // Caps Lock, keypad, Help, fn
        { 0x1F0000, { M::shift, M::control, M::option, M::command } },
        { std::nullopt, {} },
    };
    for (const auto& c : cases) {
        // ~0 only labels the no-flags case in the trace text.
        SCOPED_TRACE(c.flags.value_or(~0ULL));
        auto flags = c.flags ? std::optional(platform::ModifierFlags { *c.flags }) : std::nullopt;
        EXPECT_EQ(KeyModifiers::fromFlags(flags), c.expected);
    }
    // 0x100000 for command plus 0x40000 for control.
    EXPECT_EQ((KeyModifiers { M::control, M::command }).flags().rawValue, 0x140000u);
    // 0x120000 is 0x100000 command plus 0x20000 shift.
    EXPECT_EQ(keyModifiers(platform::ModifierFlags { 0x120000 }), (KeyModifiers { M::shift, M::command }));
}

TEST(KeyModifiers, IdentifierTextsReadExactPiecesOnly)
{
    struct Case {
        const char* text;
        KeyModifiers expected;
    };
    // Pieces are split on commas: empty pieces are skipped, unknown or differently cased ones are
    // ignored, and repeats collapse.
    const Case cases[] = {
        { "sh,cmd", { M::shift, M::command } },
        { ",,cmd,", { M::command } },
        { "cmd, sh", { M::command } }, // " sh" is no identifier
        { "CMD", {} },
        { "", {} },
        { "opt,opt,ctrl", { M::option, M::control } },
        { "cmd,ctrl,opt,sh", { M::command, M::control, M::option, M::shift } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyModifiers::fromFlatIdentifiers(c.text), c.expected);
    }
    // The list form skips unknown identifiers the same way.
    EXPECT_EQ(KeyModifiers::fromIdentifiers({ "sh", "x", "ctrl" }), (KeyModifiers { M::shift, M::control }));
}

TEST(KeyModifiers, TextsComeInTheirFixedOrders)
{
    struct Case {
        KeyModifiers modifiers;
        const char* flat;
        const char* glyphs;
    };
    // The flat text lists identifiers in the order cmd, ctrl, opt, sh, and glyphs come in the
    // order ⌃, ⇧, ⌥, ⌘, whatever order the set was built in.
    const Case cases[] = {
        { {}, "", "" },
        { { M::shift, M::control }, "ctrl,sh", "⌃⇧" },
        { { M::command, M::shift }, "cmd,sh", "⇧⌘" },
        { { M::option, M::command }, "cmd,opt", "⌥⌘" },
        { { M::command, M::option, M::shift, M::control }, "cmd,ctrl,opt,sh", "⌃⇧⌥⌘" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flat);
        EXPECT_EQ(c.modifiers.flatIdentifiers(), c.flat);
        EXPECT_EQ(c.modifiers.stringValue(), c.glyphs);
        // The flat text must parse back to the same set.
        EXPECT_EQ(KeyModifiers::fromFlatIdentifiers(c.modifiers.flatIdentifiers()), c.modifiers);
    }
}

TEST(KeyModifiers, MemberAndOnlyAccessors)
{
    KeyModifiers set { M::option, M::shift };
    EXPECT_TRUE(set.option());
    EXPECT_FALSE(set.optionOnly());
    EXPECT_TRUE(KeyModifiers { M::option }.optionOnly());

    set.setCommand(true);
    set.setShift(false);
    EXPECT_EQ(set, (KeyModifiers { M::option, M::command }));
    // Writing true keeps only option, dropping command.
    set.setOptionOnly(true);
    EXPECT_EQ(set, KeyModifiers { M::option });
    // Writing false empties a set that was that one modifier, and leaves others alone.
    set.setOptionOnly(false);
    EXPECT_FALSE(set.isModified());
    KeyModifiers two { M::shift, M::command };
    // Writing false on a set that is not exactly shift leaves it alone, here keeping both
    // modifiers.
    two.setShiftOnly(false);
    EXPECT_EQ(two, (KeyModifiers { M::shift, M::command }));

    // The repeated shift collapses, leaving two members.
    KeyModifiers fromList(std::vector<KeyModifier> { M::shift, M::shift, M::control });
    EXPECT_EQ(fromList.modifiers.size(), 2u);
    // Equality and hashing ignore construction order, so the two sets collapse into one entry.
    std::unordered_set<KeyModifiers> hashed { fromList, KeyModifiers { M::control, M::shift } };
    EXPECT_EQ(hashed.size(), 1u);
}

TEST(KeyModifiers, KeyedCodingRoundTripsAndRefusesBadCases)
{
    // Encoded form: a "modifiers" array holding one single-key dictionary per member, the key
    // naming the modifier and its value an empty dictionary.
    auto tree = platform::Encoder::encodeToValue(KeyModifiers { M::option });
    platform::Value expected(platform::ValueDictionary {
        { "modifiers",
            platform::ValueArray { platform::ValueDictionary { { "option", platform::ValueDictionary {} } } } },
    });
    EXPECT_EQ(tree, expected);

    KeyModifiers all { M::option, M::shift, M::control, M::command };
    auto allTree = platform::Encoder::encodeToValue(all);
    EXPECT_EQ(KeyModifiers::decode(platform::Decoder(allTree)), all);

    // Both an element with two keys and one with an unknown name are refused with the same
    // type-mismatch message.
    const platform::Value bad[] = {
        platform::ValueDictionary { { "modifiers",
            platform::ValueArray { platform::ValueDictionary {
                { "option", platform::ValueDictionary {} }, { "shift", platform::ValueDictionary {} } } } } },
        platform::ValueDictionary { { "modifiers",
            platform::ValueArray { platform::ValueDictionary { { "hyper", platform::ValueDictionary {} } } } } },
    };
    for (const auto& value : bad) {
        try {
            KeyModifiers::decode(platform::Decoder(value));
            ADD_FAILURE() << "decoded";
        } catch (const platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), platform::DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.");
        }
    }
    platform::Value missing(platform::ValueDictionary {});
    // A dictionary without "modifiers" fails to decode.
    EXPECT_THROW(KeyModifiers::decode(platform::Decoder(missing)), platform::DecodingError);
}

TEST(KeyModifiers, CurrentModifiersFollowTheLastEvent)
{
    auto saved = platform::Event::currentModifierFlags();
    // 0x30000 is 0x20000 shift plus 0x10000 Caps Lock, so only shift is expected.
    platform::Event::setCurrentModifierFlags(platform::ModifierFlags { 0x30000 });
    EXPECT_EQ(Keyboard::Global::currentKeyModifiers(), KeyModifiers { M::shift });
    // The saved flags are put back so later tests see the original global state.
    platform::Event::setCurrentModifierFlags(saved);
}
