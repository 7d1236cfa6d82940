/*
 * Maps each of the eight colour cases to a display name, a stored element and a label colour, all
 * by position in one row table and one colour list. The label colours are built once into a map by
 * pairing the names in rows with fileLabelColors, so both lists must keep the enum's order. Cases
 * are ordered by localized name rather than by number.
 */
#include "QRVKUtils/FileSystem/Tags/TagColor.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/TextComparison.hpp"

namespace QRVKUtils {

namespace {

    struct Row {
        const char* name;
        const char* element;
    };

    // Indexed by raw value.
    constexpr Row rows[] = {
        { "None", "" },
        { "Gray", "Gray\n1" },
        { "Green", "Green\n2" },
        { "Purple", "Purple\n3" },
        { "Blue", "Blue\n4" },
        { "Yellow", "Yellow\n5" },
        { "Red", "Red\n6" },
        { "Orange", "Orange\n7" },
    };

    // Built once, on first use, then only read.
    const std::map<TagColor, platform::Color>& labelColorTable()
    {
        // Both lists have eight entries and every name matches a case, so each case, none
        // included, gets a colour and nsColor finds an entry.
        static const auto table = makeLabelColorTable(fileLabels(), fileLabelColors());
        return table;
    }

} // namespace

std::optional<TagColor> tagColorFromRawValue(std::int64_t value)
{
    // The check runs on the wide type before narrowing; otherwise 256 would wrap to 0 in the
    // byte-sized enum and read as none.
    if (value < 0 || value > 7)
        return std::nullopt;
    return static_cast<TagColor>(value);
}

std::optional<TagColor> tagColorFromName(const std::string& text)
{
    for (auto color : allTagColors) {
        // Compares bytes exactly against the eight names; the first match wins.
        if (name(color) == text)
            return color;
    }
    return std::nullopt;
}

std::optional<TagColor> tagColorFromLabel(const std::string& label)
{
    for (auto color : allTagColors) {
        if (dataElement(color) == label)
            return color;
    }
    return std::nullopt;
}

std::string name(TagColor color)
{
    return rows[rawValue(color)].name;
}

std::string dataElement(TagColor color)
{
    return rows[rawValue(color)].element;
}

std::optional<platform::Color> nsColor(TagColor color)
{
    const auto& table = labelColorTable();
    auto found = table.find(color);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

std::optional<platform::Color> cgColor(TagColor color)
{
    auto color_ = nsColor(color);
    if (!color_)
        return std::nullopt;
    return color_->usingColorSpace(platform::ColorSpace::sRGB);
}

bool operator<(TagColor a, TagColor b)
{
    // Only orderedAscending counts as less, and no two cases share a name, so this is a strict
    // ordering. A std::map keyed by TagColor, such as the label table, sorts its keys with it.
    // Example: blue < gray < green < none.
    return platform::collation::localizedStandardCompare(name(a), name(b)) == platform::ComparisonResult::orderedAscending;
}

TagColor decodeTagColor(const platform::Decoder& decoder)
{
    return platform::decodeRawValue<std::int64_t>(decoder, tagColorFromRawValue);
}

std::map<TagColor, platform::Color> makeLabelColorTable(
    const std::vector<std::string>& labelNames, const std::vector<platform::Color>& labelColors)
{
    std::map<TagColor, platform::Color> table;
    for (std::size_t i = 0; i < labelNames.size(); ++i) {
        if (i >= labelColors.size())
            continue;
        // Example: names "Red", "Teal", "Red" with colours c0, c1, c2 give red → c2 and log
        // "Unknown label: Teal".
        if (auto color = tagColorFromName(labelNames[i]))
            table.insert_or_assign(*color, labelColors[i]);
        else
            Log::error("Unknown label: " + labelNames[i]);
    }
    return table;
}

std::vector<std::string> fileLabels()
{
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.emplace_back(row.name);
    return names;
}

std::vector<platform::Color> fileLabelColors()
{
    // Entry i pairs with rows[i], so the first entry, the one with no fill, belongs to none.
    return {
        platform::Color::sRGB(1, 1, 1, 0), // none: no fill
        platform::Color::sRGB(142 / 255.0, 142 / 255.0, 147 / 255.0),
        platform::Color::sRGB(52 / 255.0, 199 / 255.0, 89 / 255.0),
        platform::Color::sRGB(175 / 255.0, 82 / 255.0, 222 / 255.0),
        platform::Color::sRGB(0 / 255.0, 122 / 255.0, 255 / 255.0),
        platform::Color::sRGB(255 / 255.0, 204 / 255.0, 0 / 255.0),
        platform::Color::sRGB(255 / 255.0, 59 / 255.0, 48 / 255.0),
        platform::Color::sRGB(255 / 255.0, 149 / 255.0, 0 / 255.0),
    };
}

} // namespace QRVKUtils
