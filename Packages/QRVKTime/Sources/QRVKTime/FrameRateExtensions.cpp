/*
 * Maps frame rates to their stored texts and a few derived numbers. One table, indexed by each
 * rate's enum value, holds the current text, the older name and a fractional flag. row() reads the
 * table directly, and readers search it in order before falling back on the timecode library. The
 * numeric helpers take their values from the library's rate and frame-duration fractions.
 */
#include "QRVKTime/FrameRateExtensions.hpp"

#include "Platform/Media/CMTime.hpp"
#include "Timecode/VideoFrameRate.hpp"

#include <array>
#include <limits>

namespace QRVKTime {

namespace {

    struct Row {
        FrameRate rate;
        std::string_view text;
        // Only the 90 rate has an empty name here.
        std::string_view legacyName; // empty: none
        bool fractional;
    };

    // The stored texts of each rate; they outlive any change of the library's own texts.
    constexpr std::array<Row, 23> kRows { {
        { FrameRate::_23_976, "23.976", "_23_976", true },
        { FrameRate::_24, "24", "_24", false },
        { FrameRate::_24_98, "24.98", "_24_98", true },
        { FrameRate::_25, "25", "_25", false },
        { FrameRate::_29_97, "29.97", "_29_97", true },
        { FrameRate::_29_97_drop, "29.97d", "_29_97_drop", false },
        { FrameRate::_30, "30", "_30", false },
        { FrameRate::_30_drop, "30d", "_30_drop", false },
        { FrameRate::_47_952, "47.952", "_47_952", true },
        { FrameRate::_48, "48", "_48", false },
        { FrameRate::_50, "50", "_50", false },
        { FrameRate::_59_94, "59.94", "_59_94", true },
        { FrameRate::_59_94_drop, "59.94d", "_59_94_drop", false },
        { FrameRate::_60, "60", "_60", false },
        { FrameRate::_60_drop, "60d", "_60_drop", false },
        { FrameRate::_90, "90", "", false },
        { FrameRate::_95_904, "95.904", "_95_904", false },
        { FrameRate::_96, "96", "_96", false },
        { FrameRate::_100, "100", "_100", false },
        { FrameRate::_119_88, "119.88", "_119_88", true },
        { FrameRate::_119_88_drop, "119.88d", "_119_88_drop", false },
        { FrameRate::_120, "120", "_120", false },
        { FrameRate::_120_drop, "120d", "_120_drop", false },
    } };

    // Build-time check that row i holds the rate whose enum value is i, which row() relies on when
    // it indexes the table.
    static_assert([] {
        for (size_t i = 0; i < kRows.size(); ++i)
            if (static_cast<size_t>(kRows[i].rate) != i)
                return false;
        return true;
    }());

    const Row& row(FrameRate rate)
    {
        return kRows[static_cast<size_t>(rate)];
    }

} // namespace

std::optional<FrameRate> frameRateWithFps(float fps, bool interlaced)
{
    // Loose matching; `interlaced` is passed through for the library to interpret.
    auto video = timecode::videoFrameRate(static_cast<double>(fps), interlaced, /*strict*/ false);
    if (!video)
        return std::nullopt;
    // Always the non-drop counting of the matched video rate.
    return timecode::timecodeFrameRate(*video, /*drop*/ false);
}

std::optional<FrameRate> frameRateWithBackwardsCompatibleStringValue(std::string_view text)
{
    // The table's own texts win before the library parse, so "30d" resolves here.
    for (const auto& entry : kRows)
        if (entry.text == text)
            return entry.rate;
    if (auto rate = timecode::frameRateFromString(text))
        return rate;
    return frameRateWithLegacyStringValue(text);
}

std::optional<FrameRate> frameRateWithLegacyStringValue(std::string_view text)
{
    // Needed because the 90 row's legacy name is empty; without this guard, "" would match it and
    // return 90.
    if (text.empty())
        return std::nullopt;
    for (const auto& entry : kRows)
        if (entry.legacyName == text)
            return entry.rate;
    return std::nullopt;
}

std::string_view backwardsCompatibleStringValue(FrameRate rate)
{
    return row(rate).text;
}

std::optional<std::string_view> legacyStringValue(FrameRate rate)
{
    auto name = row(rate).legacyName;
    if (name.empty())
        return std::nullopt;
    return name;
}

float floatValue(FrameRate rate)
{
    auto perSecond = timecode::rate(rate);
    // The quotient keeps only the whole part, so 30000 / 1001 gives 29 before the float
    // conversion.
    return static_cast<float>(perSecond.numerator / perSecond.denominator);
}

double frameDurationInSeconds(FrameRate rate)
{
    auto duration = timecode::frameDuration(rate);
    // Every rate's duration has a denominator far below the 32-bit limit of a timescale.
    if (duration.denominator <= 0 || duration.denominator > std::numeric_limits<std::int32_t>::max())
        return duration.doubleValue();
    // For 29.97 the duration 1001/30000 becomes CMTime(1001, 30000), about 0.0333667 seconds.
    return platform::CMTime::make(duration.numerator, static_cast<std::int32_t>(duration.denominator)).seconds();
}

bool isFractional(FrameRate rate)
{
    // Read from the table rather than computed, which keeps 95.904 out.
    return row(rate).fractional;
}

double timeMultiplier(FrameRate rate)
{
    // Only drop-frame rates scale, e.g. 29.97d gives 1.001 and 29.97 gives 1.0.
    return timecode::isDrop(rate) ? 1.001 : 1.0;
}

} // namespace QRVKTime
