/*
 * Maps the region and ruler snap types to their display strings and back through two fixed tables.
 * It also tells which ruler types follow the musical grid and how many pixels one snap step
 * covers.
 */
#include "MUVTime/Definitions/SnapTypes.hpp"

#include <array>
#include <utility>

namespace MUVTime {

namespace {

    // Each type appears once, and the first row is the fallback for lookUp.
    constexpr std::array<std::pair<RegionSnapType, const char*>, 4> regionTable { {
        { RegionSnapType::none, "Don't Snap" },
        { RegionSnapType::sync, "Snap to sync" },
        { RegionSnapType::start, "Snap to start" },
        { RegionSnapType::end, "Snap to end" },
    } };

    constexpr std::array<std::pair<RulerSnapType, const char*>, 6> rulerTable { {
        { RulerSnapType::none, "Don't Snap" },
        { RulerSnapType::bar, "Bar" },
        { RulerSnapType::beat, "Beat" },
        { RulerSnapType::subdivision, "Subdivision" },
        { RulerSnapType::frame, "Frame" },
        { RulerSnapType::magnetic, "Magnetic" },
    } };

    template <class Table, class Type> std::string lookUp(const Table& table, Type type)
    {
        for (auto& [candidate, text] : table)
            if (candidate == type)
                return text;
        // A value missing from the table, such as one cast from an out-of-range integer, reads as
        // the first row's text.
        return table.front().second;
    }

    template <class Table> auto parse(const Table& table, const std::string& rawValue)
    {
        std::optional<typename Table::value_type::first_type> result;
        // Exact byte comparison, so a different case or apostrophe gives nothing; with no
        // duplicate texts, at most one row matches.
        for (auto& [candidate, text] : table)
            if (rawValue == text)
                result = candidate;
        return result;
    }

} // namespace

std::string rawValue(RegionSnapType type)
{
    return lookUp(regionTable, type);
}

std::optional<RegionSnapType> regionSnapTypeFromRawValue(const std::string& rawValue)
{
    return parse(regionTable, rawValue);
}

std::string rawValue(RulerSnapType type)
{
    return lookUp(rulerTable, type);
}

std::optional<RulerSnapType> rulerSnapTypeFromRawValue(const std::string& rawValue)
{
    return parse(rulerTable, rawValue);
}

bool isBeatSnapped(RulerSnapType type)
{
    return type == RulerSnapType::bar || type == RulerSnapType::beat || type == RulerSnapType::subdivision;
}

bool isFrameSnapped(RulerSnapType type)
{
    return type == RulerSnapType::frame;
}

double snapDivision(RulerSnapType type, const QRVKTime::VisualMusicalMeasure& measure)
{
    switch (type) {
    case RulerSnapType::bar:
        return measure.pixelsPerBar();
    case RulerSnapType::beat:
        return measure.pixelsPerBeat();
    case RulerSnapType::subdivision:
        return measure.pixelsPerSubdivision();
    // none, frame, magnetic and any unlisted value give 1.
    default:
        return 1;
    }
}

} // namespace MUVTime
