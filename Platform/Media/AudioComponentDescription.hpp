#pragma once

#include <cstdint>

namespace platform {

// Identifies an audio unit: its type, subtype and manufacturer codes, with flags.
struct AudioComponentDescription {
    std::uint32_t componentType = 0;
    std::uint32_t componentSubType = 0;
    std::uint32_t componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;

    bool operator==(const AudioComponentDescription&) const = default;
};

} // namespace platform
