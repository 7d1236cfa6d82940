/*
 * Maps each video picture rate to its label, exact rate, scan and the timecode rates that count
 * it, all from one constant table indexed by the enum's value. The lookup functions read a row
 * directly, while videoFrameRate scans the rows of the requested scan for the closest exact rate
 * within a tolerance. A compile-time check ties each row to the index of its enumerator, so a new
 * rate needs its enumerator and its row added in the same position.
 */
#include "Timecode/VideoFrameRate.hpp"

#include <array>
#include <cmath>

namespace timecode {

namespace {

    // One table row; nonDrop and drop name the timecode rate that counts this video rate, or hold
    // nullopt where there is no such counting.
    struct Row {
        VideoFrameRate rate;
        std::string_view text;
        Fraction perSecond; // pictures, or fields when interlaced
        bool interlaced;
        std::optional<FrameRate> nonDrop;
        std::optional<FrameRate> drop;
    };

    // Rows must follow the enumerators' order, which the check below enforces; interlaced rows are
    // counted at half their field rate, so 59.94i maps to 29.97 just as 29.97p does.
    constexpr std::array<Row, 20> kRows { {
        { VideoFrameRate::_23_98p, "23.98p", { 24000, 1001 }, false, FrameRate::_23_976, std::nullopt },
        { VideoFrameRate::_24p, "24p", { 24, 1 }, false, FrameRate::_24, std::nullopt },
        { VideoFrameRate::_24_98p, "24.98p", { 25000, 1001 }, false, FrameRate::_24_98, std::nullopt },
        { VideoFrameRate::_25p, "25p", { 25, 1 }, false, FrameRate::_25, std::nullopt },
        { VideoFrameRate::_29_97p, "29.97p", { 30000, 1001 }, false, FrameRate::_29_97, FrameRate::_29_97_drop },
        { VideoFrameRate::_30p, "30p", { 30, 1 }, false, FrameRate::_30, FrameRate::_30_drop },
        { VideoFrameRate::_47_95p, "47.95p", { 48000, 1001 }, false, FrameRate::_47_952, std::nullopt },
        { VideoFrameRate::_48p, "48p", { 48, 1 }, false, FrameRate::_48, std::nullopt },
        { VideoFrameRate::_50p, "50p", { 50, 1 }, false, FrameRate::_50, std::nullopt },
        { VideoFrameRate::_59_94p, "59.94p", { 60000, 1001 }, false, FrameRate::_59_94, FrameRate::_59_94_drop },
        { VideoFrameRate::_60p, "60p", { 60, 1 }, false, FrameRate::_60, FrameRate::_60_drop },
        { VideoFrameRate::_90p, "90p", { 90, 1 }, false, FrameRate::_90, std::nullopt },
        { VideoFrameRate::_95_9p, "95.9p", { 96000, 1001 }, false, FrameRate::_95_904, std::nullopt },
        { VideoFrameRate::_96p, "96p", { 96, 1 }, false, FrameRate::_96, std::nullopt },
        { VideoFrameRate::_100p, "100p", { 100, 1 }, false, FrameRate::_100, std::nullopt },
        { VideoFrameRate::_119_88p, "119.88p", { 120000, 1001 }, false, FrameRate::_119_88, FrameRate::_119_88_drop },
        { VideoFrameRate::_120p, "120p", { 120, 1 }, false, FrameRate::_120, FrameRate::_120_drop },
        // Two fields make one frame: the timecode counts frames.
        { VideoFrameRate::_50i, "50i", { 50, 1 }, true, FrameRate::_25, std::nullopt },
        { VideoFrameRate::_59_94i, "59.94i", { 60000, 1001 }, true, FrameRate::_29_97, FrameRate::_29_97_drop },
        { VideoFrameRate::_60i, "60i", { 60, 1 }, true, FrameRate::_30, FrameRate::_30_drop },
    } };

    // The enum values in table order, built at compile time so allVideoFrameRates can hand out a
    // span over static storage.
    constexpr std::array<VideoFrameRate, kRows.size()> kAll = [] {
        std::array<VideoFrameRate, kRows.size()> all {};
        for (size_t i = 0; i < kRows.size(); ++i)
            all[i] = kRows[i].rate;
        return all;
    }();

    // Fails the build if any row's rate differs from its index, which row() relies on to look up
    // by enum value.
    static_assert([] {
        for (size_t i = 0; i < kRows.size(); ++i)
            if (static_cast<size_t>(kRows[i].rate) != i)
                return false;
        return true;
    }());

    // Constant-time lookup that depends on the order checked above.
    const Row& row(VideoFrameRate rate)
    {
        return kRows[static_cast<size_t>(rate)];
    }

    // Half a thousandth: 23.976 matches 24000/1001 (23.97602...) but 23.98 does not.
    constexpr double kStrictTolerance = 0.0005;
    // 23.98 is 0.004 from 24000/1001 and a float-widened 29.97 is about 0.00003 off, so both pass;
    // the closest pair in the table, 23.976 and 24, are 0.024 apart, so at most one rate lies
    // within 0.01 of any number.
    constexpr double kLooseTolerance = 0.01;

} // namespace

// The span refers to a namespace-scope constant, so it stays valid for the whole run.
std::span<const VideoFrameRate> allVideoFrameRates()
{
    return kAll;
}

std::string_view stringValue(VideoFrameRate rate)
{
    return row(rate).text;
}

bool isInterlaced(VideoFrameRate rate)
{
    return row(rate).interlaced;
}

Fraction rate(VideoFrameRate rate)
{
    return row(rate).perSecond;
}

std::optional<VideoFrameRate> videoFrameRate(double fps, bool interlaced, bool strict)
{
    // NaN, infinities, zero and negatives match nothing.
    if (!std::isfinite(fps) || fps <= 0)
        return std::nullopt;
    const double tolerance = strict ? kStrictTolerance : kLooseTolerance;
    std::optional<VideoFrameRate> best;
    // Starting at the tolerance makes it the acceptance bound; with `<=`, a rate exactly at the
    // bound is accepted, and of two equally close rows the later one wins. Strict 23.976 is
    // 0.000023 from 24000/1001 and matches; strict 23.98 finds nothing.
    double bestDistance = tolerance;
    for (const auto& entry : kRows) {
        // Scan must agree: 60 interlaced finds 60i, but 30 interlaced finds nothing, since no
        // interlaced row carries 30 fields a second.
        if (entry.interlaced != interlaced)
            continue;
        double distance = std::fabs(entry.perSecond.doubleValue() - fps);
        if (distance <= bestDistance) {
            best = entry.rate;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<FrameRate> timecodeFrameRate(VideoFrameRate rate, bool drop)
{
    // Picks the column for the counting asked for; rows with no drop-frame counting, such as 24p,
    // give nullopt.
    return drop ? row(rate).drop : row(rate).nonDrop;
}

} // namespace timecode
