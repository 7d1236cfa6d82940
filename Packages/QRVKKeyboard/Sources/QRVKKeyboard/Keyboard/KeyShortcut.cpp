/*
 * Matches key presses against a key plus a modifier set, turns the shortcut into a menu key
 * equivalent and display text, and converts it to and from keyed coding, an XML element and a
 * value dictionary. The XML and dictionary forms share attribute names and write the key as its
 * numeric key code and the modifiers as flat identifiers. They write the exclusivity flag only
 * when there are modifiers, and their readers treat a missing flag as exclusive. The hash
 * specialisation mixes the same three fields that the equality operator compares.
 */
#include "QRVKKeyboard/Keyboard/KeyShortcut.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/SignedDecimal.hpp"

#include <map>

namespace QRVKKeyboard {

using Keyboard::Key;

namespace {

    // The character a shifted key types on a US layout, for menu items that show "⌘!" rather than
    // "⇧⌘1".
    const std::map<Key, std::string>& shiftedSymbols()
    {
        // Built on the first call and shared after that. A key absent from this table, such as a
        // letter, has no shifted alternate, so keyEquivalentAndFlags keeps the Shift bit for it.
        static const std::map<Key, std::string> table {
            { Key::grave, "~" },
            { Key::_1, "!" },
            { Key::_2, "@" },
            { Key::_3, "#" },
            { Key::_4, "$" },
            { Key::_5, "%" },
            { Key::_6, "^" },
            { Key::_7, "&" },
            { Key::_8, "*" },
            { Key::_9, "(" },
            { Key::_0, ")" },
            { Key::minus, "_" },
            { Key::equals, "+" },
            { Key::leftBracket, "{" },
            { Key::rightBracket, "}" },
            { Key::backslash, "|" },
            { Key::semicolon, ":" },
            { Key::apostrophe, "\"" },
            { Key::comma, "<" },
            { Key::period, ">" },
            { Key::forwardSlash, "?" },
        };
        return table;
    }

    // Decimal text as the standard integer parsing reads it: an optional sign, then digits only.
    std::optional<std::uint16_t> parseKeyCode(const std::string& text)
    {
        // Parsed as 64-bit so that values beyond 16 bits are caught and rejected rather than
        // wrapped: "70000" and "-1" give nothing, while "0" through "65535" pass.
        const auto value = platform::parseSignedDecimal<std::int64_t>(text);
        if (!value || *value < 0 || *value > 0xFFFF)
            return std::nullopt;
        return static_cast<std::uint16_t>(*value);
    }

} // namespace

// With exclusive modifiers, the held set must equal this set exactly; otherwise it only has to
// contain each listed modifier. For a non-exclusive ⌘S, pressing ⇧⌘S matches but ⇧S does not, and
// an empty non-exclusive set matches the key whatever is held.
bool KeyShortcut::matches(Key pressed, const KeyModifiers& held) const
{
    if (pressed != key)
        return false;
    if (exclusiveModifiers)
        return held == modifiers;
    for (auto modifier : modifiers.modifiers) {
        if (!held.contains(modifier))
            return false;
    }
    return true;
}

KeyShortcut::KeyEquivalentAndFlags KeyShortcut::keyEquivalentAndFlags(bool preferShiftAlternate) const
{
    // Example: ⇧⌘1 gives "!" with Command alone, while ⇧⌘S is not in the table, falls through and
    // keeps Shift in the flags.
    if (preferShiftAlternate && modifiers.shift()) {
        auto& table = shiftedSymbols();
        if (auto found = table.find(key); found != table.end()) {
            auto others = modifiers;
            others.setShift(false);
            return { found->second, others.flags() };
        }
    }
    return { Keyboard::keyEquivalent(key), modifiers.flags() };
}

std::string KeyShortcut::stringValue() const
{
    return modifiers.stringValue() + Keyboard::keyDisplayString(key);
}

void KeyShortcut::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    // These coding keys ("key" and so on) differ from the XML and dictionary attribute names
    // ("keyCode" and so on).
    container.encode("key", Keyboard::rawValue(key));
    container.encode("modifiers", modifiers);
    container.encode("exclusiveModifiers", exclusiveModifiers);
}

KeyShortcut KeyShortcut::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    auto key = Keyboard::decodeKey(container.decoder("key"));
    auto modifiers = container.decode<KeyModifiers>("modifiers");
    auto exclusive = container.decode<bool>("exclusiveModifiers");
    return { key, modifiers, exclusive };
}

platform::XMLElementModel KeyShortcut::toXML() const
{
    platform::XMLElementModel element(kNodeName);
    element.setAttribute(kNodeName_KeyCode, std::to_string(Keyboard::keyCode(key)));
    // An unmodified shortcut writes only its key code, so fromXML reads it back with no modifiers
    // and exclusive set to true.
    if (modifiers.isModified()) {
        element.setAttribute(kNodeName_KeyModifiers, modifiers.flatIdentifiers());
        element.setAttribute(kNodeName_ExclusiveModifiers, exclusiveModifiers ? "true" : "false");
    }
    return element;
}

std::optional<KeyShortcut> KeyShortcut::fromXML(const platform::XMLElementModel& xml)
{
    // Another element is not ours to complain about.
    if (xml.name() != kNodeName)
        return std::nullopt;
    auto codeText = xml.attributeValue(kNodeName_KeyCode);
    // Each step gives nothing if the one before did. A missing attribute, text that is not a
    // decimal from 0 to 65535, or a code that names no Key all end in the single logged error
    // below.
    auto code = codeText ? parseKeyCode(*codeText) : std::nullopt;
    auto key = code ? Keyboard::keyFromKeyCode(*code) : std::nullopt;
    if (!key) {
        QRVKUtils::Log::error("Could not parse key code, or key code was invalid.");
        return std::nullopt;
    }
    auto flat = xml.attributeValue(kNodeName_KeyModifiers);
    auto modifiers = flat ? KeyModifiers::fromFlatIdentifiers(*flat) : KeyModifiers();
    auto exclusive = xml.attributeValue(kNodeName_ExclusiveModifiers);
    // A missing exclusivity attribute means true, and any text other than exactly "true" means
    // false.
    return KeyShortcut(*key, modifiers, exclusive ? *exclusive == "true" : true);
}

platform::ValueDictionary KeyShortcut::toDictionary() const
{
    platform::ValueDictionary dictionary;
    dictionary[kNodeName_KeyCode] = platform::Value(static_cast<long long>(Keyboard::keyCode(key)));
    if (modifiers.isModified()) {
        dictionary[kNodeName_KeyModifiers] = platform::Value(modifiers.flatIdentifiers());
        dictionary[kNodeName_ExclusiveModifiers] = platform::Value(exclusiveModifiers);
    }
    return dictionary;
}

std::optional<KeyShortcut> KeyShortcut::fromDictionary(const platform::ValueDictionary& dictionary)
{
    auto codeEntry = dictionary.find(kNodeName_KeyCode);
    if (codeEntry == dictionary.end())
        return std::nullopt;
    // A non-integer value, or one outside 0 to 65535, gives nothing before the key lookup, the
    // same range that parseKeyCode accepts.
    auto code = codeEntry->second.integerValue();
    if (!code || *code < 0 || *code > 0xFFFF)
        return std::nullopt;
    auto key = Keyboard::keyFromKeyCode(static_cast<std::uint16_t>(*code));
    if (!key)
        return std::nullopt;
    KeyModifiers modifiers;
    if (auto entry = dictionary.find(kNodeName_KeyModifiers); entry != dictionary.end()) {
        // A modifiers entry that is not text is ignored, leaving the shortcut unmodified rather
        // than failing.
        if (auto* text = entry->second.stringValue())
            modifiers = KeyModifiers::fromFlatIdentifiers(*text);
    }
    bool exclusive = true;
    if (auto entry = dictionary.find(kNodeName_ExclusiveModifiers); entry != dictionary.end())
        exclusive = entry->second.boolValue().value_or(true);
    return KeyShortcut(*key, modifiers, exclusive);
}

std::ostream& operator<<(std::ostream& out, const KeyShortcut& shortcut)
{
    return out << shortcut.stringValue();
}

} // namespace QRVKKeyboard

std::size_t std::hash<QRVKKeyboard::KeyShortcut>::operator()(const QRVKKeyboard::KeyShortcut& value) const noexcept
{
    std::size_t seed = std::hash<std::uint16_t> {}(QRVKKeyboard::Keyboard::keyCode(value.key));
    // Each further field's hash is folded into the seed with shifts and an added constant, so the
    // order key, modifiers, flag matters. Because these are the fields operator== compares, equal
    // shortcuts hash alike.
    auto combine = [&seed](std::size_t next) { seed ^= next + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    combine(std::hash<QRVKKeyboard::KeyModifiers> {}(value.modifiers));
    combine(std::hash<bool> {}(value.exclusiveModifiers));
    return seed;
}
