/*
 * Checks KeyShortcut, a key with a modifier set and an exclusiveModifiers flag, in matching, menu
 * key equivalents, text, equality and hashing, keyed coding, and its XML element and dictionary
 * forms. Exclusive shortcuts match only their exact modifiers, inclusive ones any superset. XML
 * reading is strict about the keyCode text and logs one message per refusal but refuses foreign
 * element names silently, while dictionary reading refuses bad entries without logging and ignores
 * ones it does not know.
 */
#include "QRVKKeyboard/Keyboard/KeyShortcut.hpp"

#include "Platform/Foundation/CodingError.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace QRVKKeyboard;
using Keyboard::Key;
using M = KeyModifier;

namespace {

// Expected in the log whenever an XML keyCode is missing or refused.
const char* const badKeyCodeMessage = "Could not parse key code, or key code was invalid.";

// Builds an element with the given attributes, so tests can feed fromXML hand-made input.
platform::XMLElementModel element(const std::string& name, std::vector<std::pair<std::string, std::string>> attributes)
{
    platform::XMLElementModel out(name);
    for (auto& [attribute, value] : attributes)
        out.setAttribute(attribute, value);
    return out;
}

} // namespace

TEST(KeyShortcut, MatchingWithAndWithoutExtraModifiers)
{
    // Without the third argument a shortcut is exclusive; passing false makes it inclusive.
    KeyShortcut exact(Key::s, { M::command });
    KeyShortcut inclusive(Key::s, { M::command }, false);
    KeyShortcut bareExact(Key::escape);
    KeyShortcut bareInclusive(Key::escape, KeyModifiers {}, false);
    struct Case {
        const KeyShortcut& shortcut;
        Key key;
        KeyModifiers held;
        bool matches;
    };
    // Inclusive shortcuts need the right key and every one of their modifiers held, with extras
    // allowed; exclusive ones refuse any extra or missing modifier.
    const Case cases[] = {
        { exact, Key::s, { M::command }, true },
        { exact, Key::s, { M::command, M::shift }, false },
        { exact, Key::s, {}, false },
        { exact, Key::d, { M::command }, false },
        { inclusive, Key::s, { M::command, M::shift }, true },
        { inclusive, Key::s, { M::command }, true },
        { inclusive, Key::s, { M::shift }, false },
        { inclusive, Key::a, { M::command }, false },
        { bareExact, Key::escape, {}, true },
        { bareExact, Key::escape, { M::option }, false },
        { bareInclusive, Key::escape, { M::option, M::control }, true },
        { bareInclusive, Key::escape, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortcut.stringValue() + (c.shortcut.exclusiveModifiers ? " exact " : " inclusive ")
            + c.held.stringValue() + std::string(Keyboard::caseName(c.key)));
        EXPECT_EQ(c.shortcut.matches(c.key, c.held), c.matches);
    }
}

TEST(KeyShortcut, KeyEquivalentAndFlagsPreferTheShiftedSymbolWhenAsked)
{
    struct Case {
        KeyShortcut shortcut;
        bool preferShiftAlternate;
        const char* keyEquivalent;
        std::uint64_t flags;
    };
    // When asked, and shift is held on a key with a shifted symbol, the symbol replaces the key
    // and the shift bit is dropped: 0x120000 becomes 0x100000 for "!". Letters keep "a" and the
    // shift bit, and without shift nothing changes.
    const Case cases[] = {
        { { Key::_1, { M::shift, M::command } }, true, "!", 0x100000 },
        { { Key::_1, { M::shift, M::command } }, false, "1", 0x120000 },
        { { Key::a, { M::shift, M::command } }, true, "a", 0x120000 },
        { { Key::a, { M::shift, M::command } }, false, "a", 0x120000 },
        { { Key::_1, { M::command } }, true, "1", 0x100000 },
        { { Key::_8, { M::shift } }, true, "*", 0 },
        { { Key::_9, { M::shift, M::option } }, true, "(", 0x80000 },
        { { Key::_0, { M::shift, M::control } }, true, ")", 0x40000 },
        { { Key::_2, { M::shift } }, true, "@", 0 },
        { { Key::backslash, { M::shift } }, true, "|", 0 },
        { { Key::apostrophe, { M::shift } }, true, "\"", 0 },
        { { Key::grave, { M::shift } }, true, "~", 0 },
        { { Key::forwardSlash, { M::shift, M::command } }, true, "?", 0x100000 },
        { { Key::f5, { M::option } }, true, "\uF708", 0x80000 },
        { { Key::return_, {} }, true, "\r", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortcut.stringValue());
        auto result = c.shortcut.keyEquivalentAndFlags(c.preferShiftAlternate);
        EXPECT_EQ(result.keyEquivalent, c.keyEquivalent);
        EXPECT_EQ(result.modifierFlags.rawValue, c.flags);
    }
}

TEST(KeyShortcut, TextEqualityAndHashing)
{
    EXPECT_EQ((KeyShortcut(Key::s, { M::command, M::shift })).stringValue(), "⇧⌘s");
    EXPECT_EQ((KeyShortcut(Key::f5, { M::option })).description(), "⌥F5");
    KeyShortcut a(Key::s, { M::command });
    // Built from a std::set, it equals the one built from an initializer list.
    KeyShortcut b(Key::s, std::set<KeyModifier> { M::command });
    KeyShortcut c(Key::s, { M::command }, false);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // a and b collapse into one entry; c differs only in the exclusive flag, so the set holds 2.
    std::unordered_set<KeyShortcut> set { a, b, c };
    EXPECT_EQ(set.size(), 2u);
}

TEST(KeyShortcut, KeyedCodingNeedsAllThreeKeys)
{
    KeyShortcut shortcut(Key::s, { M::command, M::shift }, false);
    auto tree = platform::Encoder::encodeToValue(shortcut);
    auto* dictionary = tree.dictionaryValue();
    ASSERT_TRUE(dictionary);
    // The key is stored as its numeric code, 1 for s.
    EXPECT_EQ(dictionary->at("key"), platform::Value(1));
    EXPECT_EQ(dictionary->at("exclusiveModifiers"), platform::Value(false));
    EXPECT_EQ(KeyShortcut::decode(platform::Decoder(tree)), shortcut);

    // Removing any one of the three keys must make decoding fail.
    for (const char* key : { "key", "modifiers", "exclusiveModifiers" }) {
        auto partial = *dictionary;
        partial.erase(key);
        platform::Value value(partial);
        EXPECT_THROW(KeyShortcut::decode(platform::Decoder(value)), platform::DecodingError) << key;
    }
    auto badKey = *dictionary;
    // Code 10 names no key, so decoding refuses it.
    badKey["key"] = platform::Value(10);
    platform::Value value(badKey);
    EXPECT_THROW(KeyShortcut::decode(platform::Decoder(value)), platform::DecodingError);
}

TEST(KeyShortcutXML, WritesTheElementAndReadsItBack)
{
    auto xml = KeyShortcut(Key::s, { M::shift, M::command }).toXML();
    EXPECT_EQ(xml.name(), "keyShortcut");
    // Modifiers are written as flat identifiers, and the exclusive flag as "true".
    EXPECT_EQ(xml.attributes(),
        (std::vector<std::pair<std::string, std::string>> {
            { "keyCode", "1" }, { "keyModifiers", "cmd,sh" }, { "exclusiveModifiers", "true" } }));
    auto bare = KeyShortcut(Key::return_).toXML();
    // With no modifiers only keyCode is written; 36 is the code for return.
    EXPECT_EQ(bare.attributes(), (std::vector<std::pair<std::string, std::string>> { { "keyCode", "36" } }));

    const KeyShortcut shortcuts[] = {
        { Key::s, { M::shift, M::command } },
        { Key::f12, { M::control, M::option }, false },
        { Key::keypad0, {} },
        { Key::a, { M::command, M::control, M::option, M::shift } },
    };
    for (const auto& shortcut : shortcuts) {
        SCOPED_TRACE(shortcut.stringValue());
        // Through the text form too, as the shortcut is stored.
        auto text = shortcut.toXML().xmlString();
        auto parsed = platform::XMLDocumentModel::parse(text);
        ASSERT_TRUE(parsed.rootElement());
        EXPECT_EQ(KeyShortcut::fromXML(*parsed.rootElement()), shortcut);
        // The dictionary form must round-trip the same shortcuts.
        EXPECT_EQ(KeyShortcut::fromDictionary(shortcut.toDictionary()), shortcut);
    }
    // Without modifiers the inclusive flag is not written, so it comes back exclusive.
    KeyShortcut inclusiveBare(Key::tab, KeyModifiers {}, false);
    EXPECT_TRUE(KeyShortcut::fromXML(inclusiveBare.toXML())->exclusiveModifiers);
    EXPECT_TRUE(KeyShortcut::fromDictionary(inclusiveBare.toDictionary())->exclusiveModifiers);
}

TEST(KeyShortcutXML, KeyCodeTextsAreReadStrictlyAndRefusalsLogged)
{
    struct Case {
        const char* text;
        std::optional<Key> key;
    };
    // Accepted texts are decimal digits with an optional sign, so "-0" reads as 0; spaces, hex,
    // letters, a lone or doubled sign, values out of range, and in-range codes such as 127 or 54
    // that name no key are all refused.
    const Case cases[] = {
        { "0", Key::a },
        { "+36", Key::return_ },
        { "0036", Key::return_ },
        { "-0", Key::a },
        { "126", Key::upArrow },
        { " 36", std::nullopt },
        { "36 ", std::nullopt },
        { "0x24", std::nullopt },
        { "-1", std::nullopt },
        { "127", std::nullopt },
        { "54", std::nullopt },
        { "65536", std::nullopt },
        { "99999999999999999999", std::nullopt },
        { "+", std::nullopt },
        { "+-1", std::nullopt },
        { "3a", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        platform::test::LogCapture log;
        auto shortcut = KeyShortcut::fromXML(element("keyShortcut", { { "keyCode", c.text } }));
        ASSERT_EQ(shortcut.has_value(), c.key.has_value());
        if (shortcut) {
            EXPECT_EQ(shortcut->key, *c.key);
            EXPECT_TRUE(log.messages().empty());
        } else {
            // Each refusal must log exactly one entry, and a success none.
            ASSERT_EQ(log.entries().size(), 1u);
            EXPECT_TRUE(log.contains(badKeyCodeMessage));
        }
    }
    platform::test::LogCapture log;
    // A missing keyCode attribute is refused and logged the same way.
    EXPECT_FALSE(KeyShortcut::fromXML(element("keyShortcut", {})));
    EXPECT_TRUE(log.contains(badKeyCodeMessage));
}

TEST(KeyShortcutXML, ForeignElementsAreRefusedSilentlyAndOtherContentIgnored)
{
    platform::test::LogCapture log;
    // The element name must be exactly "keyShortcut", case included, and such refusals log
    // nothing.
    EXPECT_FALSE(KeyShortcut::fromXML(element("KeyShortcut", { { "keyCode", "1" } })));
    EXPECT_FALSE(KeyShortcut::fromXML(element("shortcut", { { "keyCode", "1" } })));
    EXPECT_TRUE(log.messages().empty());

    auto extra = element("keyShortcut", { { "keyCode", "1" }, { "note", "x" } });
    extra.setStringValue("text");
    extra.addChild("keyShortcut").setAttribute("keyCode", "2");
    // Extra attributes, text content and child elements are ignored; the child's keyCode 2 is not
    // used.
    EXPECT_EQ(KeyShortcut::fromXML(extra), KeyShortcut(Key::s));
}

TEST(KeyShortcutXML, ModifierAndExclusiveAttributes)
{
    struct Case {
        std::optional<std::string> modifiers;
        std::optional<std::string> exclusive;
        KeyModifiers expectedModifiers;
        bool expectedExclusive;
    };
    // Modifiers parse as flat identifiers, so " sh" is dropped; an exclusiveModifiers value other
    // than exactly "true" reads as false, and an absent one reads as true.
    const Case cases[] = {
        { "sh,cmd", std::nullopt, { M::shift, M::command }, true },
        { "cmd, sh", "true", { M::command }, true },
        { "", "false", {}, false },
        { "opt", "True", { M::option }, false },
        { "opt", "1", { M::option }, false },
        { "opt", "", { M::option }, false },
        { std::nullopt, "false", {}, false },
        { std::nullopt, std::nullopt, {}, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifiers.value_or("-") + " / " + c.exclusive.value_or("-"));
        // 49 is the code for space.
        auto xml = element("keyShortcut", { { "keyCode", "49" } });
        if (c.modifiers)
            xml.setAttribute("keyModifiers", *c.modifiers);
        if (c.exclusive)
            xml.setAttribute("exclusiveModifiers", *c.exclusive);
        auto shortcut = KeyShortcut::fromXML(xml);
        ASSERT_TRUE(shortcut);
        EXPECT_EQ(shortcut->key, Key::space);
        EXPECT_EQ(shortcut->modifiers, c.expectedModifiers);
        EXPECT_EQ(shortcut->exclusiveModifiers, c.expectedExclusive);
    }
}

TEST(KeyShortcutDictionary, WritesOnlyWhatItHasAndReadsLeniently)
{
    // 53 is the code for escape; it alone is written.
    EXPECT_EQ(
        KeyShortcut(Key::escape).toDictionary(), (platform::ValueDictionary { { "keyCode", platform::Value(53) } }));
    EXPECT_EQ((KeyShortcut(Key::s, { M::command }, false)).toDictionary(),
        (platform::ValueDictionary { { "keyCode", platform::Value(1) }, { "keyModifiers", platform::Value("cmd") },
            { "exclusiveModifiers", platform::Value(false) } }));

    struct Case {
        const char* name;
        platform::ValueDictionary dictionary;
        std::optional<KeyShortcut> expected;
    };
    // keyCode must be an integer naming a key, so strings, reals, negative or too-large values and
    // code 52 are refused; a non-boolean exclusive flag falls back to true and a numeric
    // keyModifiers to no modifiers.
    const Case cases[] = {
        { "string key code", { { "keyCode", platform::Value("36") } }, std::nullopt },
        { "too large", { { "keyCode", platform::Value(70000) } }, std::nullopt },
        { "negative", { { "keyCode", platform::Value(-1) } }, std::nullopt },
        { "no key", { { "keyCode", platform::Value(52) } }, std::nullopt },
        { "real", { { "keyCode", platform::Value(36.0) } }, std::nullopt },
        { "missing", { { "keyModifiers", platform::Value("cmd") } }, std::nullopt },
        { "string flag",
            { { "keyCode", platform::Value(36) }, { "keyModifiers", platform::Value("cmd") },
                { "exclusiveModifiers", platform::Value("false") } },
            KeyShortcut(Key::return_, { M::command }, true) },
        { "number modifiers", { { "keyCode", platform::Value(36) }, { "keyModifiers", platform::Value(3) } },
            KeyShortcut(Key::return_) },
        { "other entries", { { "keyCode", platform::Value(0) }, { "extra", platform::Value(true) } },
            KeyShortcut(Key::a) },
    };
    // One capture spans every case, so no dictionary refusal may log, unlike the XML path.
    platform::test::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyShortcut::fromDictionary(c.dictionary), c.expected);
    }
    EXPECT_TRUE(log.messages().empty());
}
