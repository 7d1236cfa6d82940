#pragma once

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Graphics/Color.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QRVKUtils {

// The Finder label colours, and no colour.
enum class TagColor : std::uint8_t {
    none = 0,
    gray = 1,
    green = 2,
    purple = 3,
    blue = 4,
    yellow = 5,
    red = 6,
    orange = 7
};

inline constexpr std::array<TagColor, 8> allTagColors { TagColor::none, TagColor::gray, TagColor::green,
    TagColor::purple, TagColor::blue, TagColor::yellow, TagColor::red, TagColor::orange };

constexpr int rawValue(TagColor color)
{
    return static_cast<int>(color);
}
std::optional<TagColor> tagColorFromRawValue(std::int64_t value);
// The case whose name is `name` exactly ("Gray"; "gray" gives nothing).
std::optional<TagColor> tagColorFromName(const std::string& name);
// The case whose stored element is `label` exactly ("Gray\n1"; "" gives `none`).
std::optional<TagColor> tagColorFromLabel(const std::string& label);

// "None", "Gray", ... "Orange".
std::string name(TagColor color);
// How the colour is stored in a file's tags: the name, a line feed and the number ("Red\n6"),
// or the empty text for `none`.
std::string dataElement(TagColor color);

// The desktop's label colour for the case; nothing when the label table has none for it.
std::optional<platform::Color> nsColor(TagColor color);
// The same colour in sRGB, for layers.
std::optional<platform::Color> cgColor(TagColor color);

// Colours order by their names as file browsers sort them: blue, gray, green, none, orange,
// purple, red, yellow (not by number). These replace the built-in comparisons of the numbers.
bool operator<(TagColor a, TagColor b);
inline bool operator>(TagColor a, TagColor b)
{
    return b < a;
}
inline bool operator<=(TagColor a, TagColor b)
{
    return !(b < a);
}
inline bool operator>=(TagColor a, TagColor b)
{
    return !(a < b);
}

// Coded as its number; other numbers fail with a data-corrupted error.
TagColor decodeTagColor(const platform::Decoder& decoder);

// The label table made from the desktop's label names and colours, pairing name i with colour i:
// names beyond the colours are skipped, names that are no case's name are logged
// ("Unknown label: <name>") and skipped, a later name replaces an earlier one.
std::map<TagColor, platform::Color> makeLabelColorTable(
    const std::vector<std::string>& labelNames, const std::vector<platform::Color>& labelColors);

// The desktop's label names and colours. Linux desktops have no label colours of their own:
// these are the English names with the usual Finder colours.
std::vector<std::string> fileLabels();
std::vector<platform::Color> fileLabelColors();

} // namespace QRVKUtils
