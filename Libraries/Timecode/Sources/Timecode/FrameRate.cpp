/*
 * Looks up each FrameRate's text, exact frames per second, whole timecode frames per second and
 * drop count in one constexpr table, read by the enumeration's value. Every accessor goes through
 * row(), which indexes the table directly, so the table must list rates in enumeration order; the
 * static_assert below enforces that when compiling. Parsing text is a linear search over the same
 * rows.
 */
#include "Timecode/FrameRate.hpp"

#include <array>

namespace timecode {

namespace {

    struct Row {
        FrameRate rate;
        std::string_view text;
        Fraction framesPerSecond;
        int timecodeFramesPerSecond;
        // Zero marks a non-drop rate; isDrop tests for a positive value, and Timecode.cpp uses it
        // as the number of labels skipped per minute.
        int droppedPerMinute;
    };

    // One row per rate, in enumeration order; every column of a rate is read from here.
    constexpr std::array<Row, 23> kRows { {
        { FrameRate::_23_976, "23.976", { 24000, 1001 }, 24, 0 },
        { FrameRate::_24, "24", { 24, 1 }, 24, 0 },
        { FrameRate::_24_98, "24.98", { 25000, 1001 }, 25, 0 },
        { FrameRate::_25, "25", { 25, 1 }, 25, 0 },
        { FrameRate::_29_97, "29.97", { 30000, 1001 }, 30, 0 },
        { FrameRate::_29_97_drop, "29.97d", { 30000, 1001 }, 30, 2 },
        { FrameRate::_30, "30", { 30, 1 }, 30, 0 },
        { FrameRate::_30_drop, "30d", { 30, 1 }, 30, 2 },
        { FrameRate::_47_952, "47.952", { 48000, 1001 }, 48, 0 },
        { FrameRate::_48, "48", { 48, 1 }, 48, 0 },
        { FrameRate::_50, "50", { 50, 1 }, 50, 0 },
        { FrameRate::_59_94, "59.94", { 60000, 1001 }, 60, 0 },
        { FrameRate::_59_94_drop, "59.94d", { 60000, 1001 }, 60, 4 },
        { FrameRate::_60, "60", { 60, 1 }, 60, 0 },
        { FrameRate::_60_drop, "60d", { 60, 1 }, 60, 4 },
        { FrameRate::_90, "90", { 90, 1 }, 90, 0 },
        { FrameRate::_95_904, "95.904", { 96000, 1001 }, 96, 0 },
        { FrameRate::_96, "96", { 96, 1 }, 96, 0 },
        { FrameRate::_100, "100", { 100, 1 }, 100, 0 },
        { FrameRate::_119_88, "119.88", { 120000, 1001 }, 120, 0 },
        { FrameRate::_119_88_drop, "119.88d", { 120000, 1001 }, 120, 8 },
        { FrameRate::_120, "120", { 120, 1 }, 120, 0 },
        { FrameRate::_120_drop, "120d", { 120, 1 }, 120, 8 },
    } };

    // Copied out of the table at compile time so that allFrameRates can hand out a span over
    // static storage that stays valid for the program's life.
    constexpr std::array<FrameRate, kRows.size()> kAll = [] {
        std::array<FrameRate, kRows.size()> all {};
        for (size_t i = 0; i < kRows.size(); ++i)
            all[i] = kRows[i].rate;
        return all;
    }();

    // Stops the build if a row sits out of order: swapping the _24 and _25 rows would put value 3
    // at index 1, and every row() lookup for those rates would read the wrong row.
    static_assert([] {
        for (size_t i = 0; i < kRows.size(); ++i)
            if (static_cast<size_t>(kRows[i].rate) != i)
                return false;
        return true;
    }());

    // Indexes by the enumeration's value, which the static_assert above ties to the row position;
    // rate must be one of the declared enumerators.
    const Row& row(FrameRate rate)
    {
        return kRows[static_cast<size_t>(rate)];
    }

} // namespace

std::span<const FrameRate> allFrameRates()
{
    return kAll;
}

std::string_view stringValue(FrameRate rate)
{
    return row(rate).text;
}

// Exact, case-sensitive comparison with the row text: "29.97d" gives _29_97_drop, while "29.97D"
// or " 29.97" gives nullopt.
std::optional<FrameRate> frameRateFromString(std::string_view text)
{
    for (const auto& entry : kRows)
        if (entry.text == text)
            return entry.rate;
    return std::nullopt;
}

Fraction rate(FrameRate rate)
{
    return row(rate).framesPerSecond;
}

Fraction frameDuration(FrameRate rate)
{
    // Swaps numerator and denominator, so 30000/1001 frames per second becomes 1001/30000 seconds
    // per frame.
    return row(rate).framesPerSecond.inverted();
}

bool isDrop(FrameRate rate)
{
    return row(rate).droppedPerMinute > 0;
}

int timecodeFramesPerSecond(FrameRate rate)
{
    return row(rate).timecodeFramesPerSecond;
}

int framesDroppedPerMinute(FrameRate rate)
{
    return row(rate).droppedPerMinute;
}

} // namespace timecode
