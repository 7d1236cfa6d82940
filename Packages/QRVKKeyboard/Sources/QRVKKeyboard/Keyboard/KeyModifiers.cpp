/*
 * Gives each of the four modifier keys its texts (case name, stored identifier, glyph) and its
 * platform flag bit, all from one table indexed by the enum value. KeyModifiers is a std::set of
 * these keys. It can be built from event flags, an identifier list or comma-joined text. It can be
 * turned back into flags, sorted identifiers, or glyphs in one fixed display order. It encodes as
 * a keyed container holding a "modifiers" list, where each element uses the single modifier's
 * case-name form. Its hash comes from the flag bits.
 */
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"

#include <algorithm>

namespace QRVKKeyboard {

namespace {

    // One modifier's row: case name for coding, short identifier for shortcut files, glyph for
    // display, and its platform flag bit.
    struct ModifierInfo {
        KeyModifier modifier;
        const char* caseName;
        const char* identifier;
        const char* glyph;
        platform::ModifierFlags flag;
    };

    // In declaration order.
    constexpr std::array<ModifierInfo, 4> modifierInfos { {
        { KeyModifier::option, "option", "opt", "⌥", platform::ModifierFlags::option },
        { KeyModifier::shift, "shift", "sh", "⇧", platform::ModifierFlags::shift },
        { KeyModifier::control, "control", "ctrl", "⌃", platform::ModifierFlags::control },
        { KeyModifier::command, "command", "cmd", "⌘", platform::ModifierFlags::command },
    } };

    const ModifierInfo& info(KeyModifier modifier)
    {
        // Indexes by the enum's underlying value, so modifierInfos must stay in enum order:
        // option, shift, control, command.
        return modifierInfos[static_cast<std::size_t>(modifier)];
    }

    // The order glyphs are shown in shortcut texts.
    constexpr std::array<KeyModifier, 4> glyphOrder { KeyModifier::control, KeyModifier::shift, KeyModifier::option,
        KeyModifier::command };

} // namespace

std::string identifier(KeyModifier modifier)
{
    return info(modifier).identifier;
}

std::string stringValue(KeyModifier modifier)
{
    return info(modifier).glyph;
}

std::string caseName(KeyModifier modifier)
{
    return info(modifier).caseName;
}

platform::ModifierFlags flag(KeyModifier modifier)
{
    return info(modifier).flag;
}

void encode(platform::Encoder& encoder, KeyModifier modifier)
{
    platform::encodeEnumCase(encoder, caseName(modifier));
}

KeyModifier decodeKeyModifier(const platform::Decoder& decoder)
{
    // The accepted case names, handed to the platform decoder; the loop below maps the chosen name
    // back to its modifier.
    static const std::vector<std::string> names { "option", "shift", "control", "command" };
    auto decoded = platform::decodeEnumCase(decoder, names);
    for (const auto& entry : modifierInfos) {
        if (decoded.caseName == entry.caseName)
            return entry.modifier;
    }
    // decodeEnumCase answers only one of the names given.
    throw platform::DecodingError::dataCorrupted(decoder.codingPath(), "Unknown modifier " + decoded.caseName);
}

KeyModifiers KeyModifiers::fromFlags(std::optional<platform::ModifierFlags> flags)
{
    KeyModifiers out;
    // Missing flags give an empty set rather than an error.
    if (!flags)
        return out;
    for (const auto& entry : modifierInfos) {
        // Only the four table bits are tested, e.g. control plus Caps Lock gives just {control}.
        if (flags->contains(entry.flag))
            out.modifiers.insert(entry.modifier);
    }
    return out;
}

KeyModifiers KeyModifiers::fromEvent(const platform::Event& event)
{
    return fromFlags(event.modifierFlags());
}

KeyModifiers KeyModifiers::fromIdentifiers(const std::vector<std::string>& identifiers)
{
    KeyModifiers out;
    for (const auto& entry : modifierInfos) {
        // Walks the four modifiers, not the input, so repeats and unknown texts cannot add
        // anything: ["cmd", "CMD", " sh", "cmd"] gives {command}.
        if (std::find(identifiers.begin(), identifiers.end(), entry.identifier) != identifiers.end())
            out.modifiers.insert(entry.modifier);
    }
    return out;
}

KeyModifiers KeyModifiers::fromFlatIdentifiers(const std::string& flatIdentifiers)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The <= lets the piece after the last comma be taken. For "ctrl,,sh": "ctrl" is taken, the
    // empty piece between the commas is skipped, then "sh" is taken and start reaches 9 and stops.
    // An empty text yields no pieces.
    while (start <= flatIdentifiers.size()) {
        auto comma = flatIdentifiers.find(',', start);
        if (comma == std::string::npos)
            comma = flatIdentifiers.size();
        if (comma > start)
            pieces.push_back(flatIdentifiers.substr(start, comma - start));
        start = comma + 1;
    }
    return fromIdentifiers(pieces);
}

platform::ModifierFlags KeyModifiers::flags() const
{
    platform::ModifierFlags out;
    // ORs in each member's bit, so an empty set gives empty flags.
    for (auto modifier : modifiers)
        out = out | flag(modifier);
    return out;
}

std::vector<std::string> KeyModifiers::identifiers() const
{
    std::vector<std::string> out;
    for (auto modifier : modifiers)
        out.push_back(identifier(modifier));
    // Sorted by text, not by enum, so the stored order is fixed whatever order the set holds, e.g.
    // {option, command} gives ["cmd", "opt"].
    std::sort(out.begin(), out.end());
    return out;
}

std::string KeyModifiers::flatIdentifiers() const
{
    std::string out;
    // Commas go only between pieces, e.g. {shift, control} gives "ctrl,sh".
    for (const auto& piece : identifiers()) {
        if (!out.empty())
            out += ',';
        out += piece;
    }
    return out;
}

std::string KeyModifiers::stringValue() const
{
    std::string out;
    // Walks the fixed display order rather than the set, e.g. {command, shift} gives "⇧⌘".
    for (auto modifier : glyphOrder) {
        if (contains(modifier))
            out += info(modifier).glyph;
    }
    return out;
}

void KeyModifiers::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    // The list goes under the "modifiers" key, and each element gets its own encoder so it is
    // written in the single modifier's case form.
    auto list = container.nestedUnkeyedContainer("modifiers");
    for (auto modifier : modifiers) {
        auto element = list.superEncoder();
        QRVKKeyboard::encode(element, modifier);
    }
}

KeyModifiers KeyModifiers::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    auto list = container.nestedUnkeyedContainer("modifiers");
    KeyModifiers out;
    // Reads until the list ends; a repeated case collapses into one member, and an unknown one
    // throws from decodeKeyModifier.
    while (!list.isAtEnd())
        out.modifiers.insert(decodeKeyModifier(list.superDecoder()));
    return out;
}

void KeyModifiers::set(KeyModifier modifier, bool value)
{
    // Inserting a present modifier or erasing an absent one leaves the set unchanged.
    if (value)
        modifiers.insert(modifier);
    else
        modifiers.erase(modifier);
}

void KeyModifiers::setOnly(KeyModifier modifier, bool value)
{
    // True replaces the whole set, dropping any other modifiers.
    if (value)
        modifiers = { modifier };
    else if (isOnly(modifier))
        modifiers.clear();
}

KeyModifiers keyModifiers(platform::ModifierFlags flags)
{
    return KeyModifiers::fromFlags(flags);
}

} // namespace QRVKKeyboard

// Equal sets always give equal flags, so this agrees with the defaulted operator==.
std::size_t std::hash<QRVKKeyboard::KeyModifiers>::operator()(const QRVKKeyboard::KeyModifiers& value) const noexcept
{
    // A set hashes by its members only, so one bit per modifier is the whole of it.
    return std::hash<std::uint64_t> {}(value.flags().rawValue);
}
