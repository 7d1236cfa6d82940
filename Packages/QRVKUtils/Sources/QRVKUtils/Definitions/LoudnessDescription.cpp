/*
 * Formats, averages, encodes, hashes and orders loudness measurements. Each of the three optional
 * values is handled on its own everywhere, so a measurement missing one value still takes part
 * with the others.
 */
#include "QRVKUtils/Definitions/LoudnessDescription.hpp"

#include <cmath>
#include <cstdio>
#include <functional>

namespace QRVKUtils {

namespace {

    std::string oneDecimal(double value)
    {
        char text[64];
        // Rounded to tenths before printing: 7.46 becomes 74.6, rounds to 75 and prints as "7.5".
        std::snprintf(text, sizeof text, "%.1f", std::round(value * 10) / 10);
        return text;
    }

    template <class T> void combine(std::size_t& seed, const std::optional<T>& value)
    {
        // Folds one part into the seed. The presence flag goes in first, so a missing value and a
        // present value hash differently.
        auto mix = [&](std::size_t part) { seed ^= part + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
        mix(value ? 1 : 0);
        if (value)
            mix(std::hash<T>()(*value == 0 ? T(0) : *value)); // -0 hashes as 0, as it compares equal
    }

} // namespace

std::string LoudnessDescription::description() const
{
    auto integrated = lufs ? oneDecimal(*lufs) : "N/A";
    auto peak = truePeak ? oneDecimal(*truePeak) : "N/A";
    // A range of exactly 0 is shown as "N/A", just like a missing one.
    auto range = loudnessRange && *loudnessRange != 0 ? oneDecimal(*loudnessRange) : "N/A";
    return integrated + " LUFS, " + peak + " dBTP, " + range + " LRA";
}

LoudnessDescription LoudnessDescription::averageLoudness(const std::vector<LoudnessDescription>& list)
{
    LoudnessDescription result;
    double lufsSum = 0, rangeSum = 0;
    float peakSum = 0;
    int lufsCount = 0, rangeCount = 0, peakCount = 0;
    for (const auto& item : list) {
        // Loudness of -23 and -25 alongside one of minus infinity averages to -24. Infinities are
        // left out only for loudness, not for range or peak.
        if (item.lufs && !std::isinf(*item.lufs)) {
            lufsSum += *item.lufs;
            ++lufsCount;
        }
        if (item.loudnessRange) {
            rangeSum += *item.loudnessRange;
            ++rangeCount;
        }
        if (item.truePeak) {
            // The sum is a float, so peaks are added up in single precision.
            peakSum += *item.truePeak;
            ++peakCount;
        }
    }
    if (lufsCount)
        result.lufs = lufsSum / lufsCount;
    if (rangeCount)
        result.loudnessRange = rangeSum / rangeCount;
    if (peakCount)
        result.truePeak = peakSum / static_cast<float>(peakCount);
    return result;
}

void LoudnessDescription::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    // Missing values are simply not written, and `decode` reads the same keys back as optional, so
    // a round trip keeps them missing.
    container.encodeIfPresent("lufs", lufs);
    container.encodeIfPresent("loudnessRange", loudnessRange);
    container.encodeIfPresent("truePeak", truePeak);
}

LoudnessDescription LoudnessDescription::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    return { container.decodeIfPresent<double>("lufs"), container.decodeIfPresent<double>("loudnessRange"),
        container.decodeIfPresent<float>("truePeak") };
}

std::size_t LoudnessDescription::hash() const
{
    std::size_t seed = 0;
    combine(seed, lufs);
    combine(seed, loudnessRange);
    combine(seed, truePeak);
    return seed;
}

bool operator<(const LoudnessDescription& a, const LoudnessDescription& b)
{
    // When either side lacks loudness, this is false both ways, so such values count as neither
    // less nor greater.
    return a.lufs && b.lufs && *a.lufs < *b.lufs;
}

} // namespace QRVKUtils
