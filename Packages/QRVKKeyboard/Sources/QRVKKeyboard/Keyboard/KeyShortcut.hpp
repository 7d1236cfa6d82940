#pragma once

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"

#include "Platform/Foundation/Value.hpp"
#include "Platform/Foundation/XMLElementModel.hpp"

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

namespace QRVKKeyboard {

// One key with a set of modifiers, as menus, buttons and key handlers use it. Stored as keyed coding,
// as an XML element and as a dictionary.
struct KeyShortcut {
    // Names of the XML element and of its attributes, which are also the dictionary's keys.
    static inline const std::string kNodeName = "keyShortcut";
    static inline const std::string kNodeName_KeyCode = "keyCode";
    static inline const std::string kNodeName_KeyModifiers = "keyModifiers";
    static inline const std::string kNodeName_ExclusiveModifiers = "exclusiveModifiers";

    Keyboard::Key key;
    KeyModifiers modifiers;
    // True: the modifiers held must be exactly these. False: they must include these, others may be held.
    bool exclusiveModifiers = true;

    KeyShortcut(Keyboard::Key key, KeyModifiers modifiers = {}, bool exclusiveModifiers = true)
        : key(key)
        , modifiers(std::move(modifiers))
        , exclusiveModifiers(exclusiveModifiers)
    {
    }
    KeyShortcut(Keyboard::Key key, std::initializer_list<KeyModifier> modifiers, bool exclusiveModifiers = true)
        : KeyShortcut(key, KeyModifiers(modifiers), exclusiveModifiers)
    {
    }
    KeyShortcut(Keyboard::Key key, const std::vector<KeyModifier>& modifiers, bool exclusiveModifiers = true)
        : KeyShortcut(key, KeyModifiers(modifiers), exclusiveModifiers)
    {
    }
    KeyShortcut(Keyboard::Key key, const std::set<KeyModifier>& modifiers, bool exclusiveModifiers = true)
        : KeyShortcut(key, KeyModifiers(modifiers), exclusiveModifiers)
    {
    }

    // Whether a key pressed with these modifiers triggers the shortcut.
    bool matches(Keyboard::Key key, const KeyModifiers& modifiers) const;

    struct KeyEquivalentAndFlags {
        std::string keyEquivalent;
        platform::ModifierFlags modifierFlags;
        bool operator==(const KeyEquivalentAndFlags&) const = default;
    };
    // What a menu item shows for the shortcut. With `preferShiftAlternate`, a shifted digit or symbol
    // key is given as the character it types ("!" for Shift-1) without the Shift bit.
    KeyEquivalentAndFlags keyEquivalentAndFlags(bool preferShiftAlternate) const;

    // The modifiers' glyphs then the key's display string: "⇧⌘s".
    std::string stringValue() const;
    std::string description() const { return stringValue(); }

    bool operator==(const KeyShortcut& other) const
    {
        return key == other.key && modifiers == other.modifiers && exclusiveModifiers == other.exclusiveModifiers;
    }

    // Keyed coding: "key" (key code), "modifiers", "exclusiveModifiers"; all three are required.
    void encode(platform::Encoder& encoder) const;
    static KeyShortcut decode(const platform::Decoder& decoder);

    // <keyShortcut keyCode="1" keyModifiers="cmd,sh" exclusiveModifiers="true"/>; the last two only
    // when there are modifiers.
    platform::XMLElementModel toXML() const;
    // Nothing for an element of another name (silently) or a missing or bad key code (logged).
    static std::optional<KeyShortcut> fromXML(const platform::XMLElementModel& xml);

    // The same content as a dictionary of an integer, a text and a Boolean.
    platform::ValueDictionary toDictionary() const;
    // Nothing when "keyCode" is not an integer naming a key; never logs.
    static std::optional<KeyShortcut> fromDictionary(const platform::ValueDictionary& dictionary);
};

std::ostream& operator<<(std::ostream& out, const KeyShortcut& shortcut);

} // namespace QRVKKeyboard

template <> struct std::hash<QRVKKeyboard::KeyShortcut> {
    std::size_t operator()(const QRVKKeyboard::KeyShortcut& value) const noexcept;
};
