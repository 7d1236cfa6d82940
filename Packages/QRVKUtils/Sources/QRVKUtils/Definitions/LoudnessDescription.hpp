#pragma once

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace QRVKUtils {

// The result of one loudness measurement; any value may be missing.
struct LoudnessDescription {
    std::optional<double> lufs; // integrated loudness, LUFS
    std::optional<double> loudnessRange; // LU
    std::optional<float> truePeak; // dBTP

    // "-23.0 LUFS, -1.0 dBTP, 7.5 LRA"; a missing value (and a range of exactly 0) reads "N/A".
    std::string description() const;

    // Each value averaged over the measurements that have it; infinite loudness (silence) is
    // left out of the loudness average, and true peak is averaged in single precision.
    static LoudnessDescription averageLoudness(const std::vector<LoudnessDescription>& list);

    void encode(platform::Encoder& encoder) const;
    static LoudnessDescription decode(const platform::Decoder& decoder);

    bool operator==(const LoudnessDescription&) const = default;
    std::size_t hash() const;
};

// Ordered by integrated loudness only: without it on both sides neither is less.
bool operator<(const LoudnessDescription& a, const LoudnessDescription& b);
inline bool operator>(const LoudnessDescription& a, const LoudnessDescription& b)
{
    return b < a;
}
inline bool operator<=(const LoudnessDescription& a, const LoudnessDescription& b)
{
    return !(b < a);
}
inline bool operator>=(const LoudnessDescription& a, const LoudnessDescription& b)
{
    return !(a < b);
}

} // namespace QRVKUtils

template <> struct std::hash<QRVKUtils::LoudnessDescription> {
    std::size_t operator()(const QRVKUtils::LoudnessDescription& value) const { return value.hash(); }
};
