#pragma once

#include "Platform/Foundation/Value.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace MainApplicationStandIn {

// The sample format of a rendered file: integer PCM.
struct WaveFormat {
    std::uint32_t sampleRate = 48000;
    std::uint16_t channels = 2;
    std::uint16_t bitDepth = 24;

    bool operator==(const WaveFormat&) const = default;
};

// Writes RIFF/WAVE files of integer PCM. Written here because the program needs only a header and
// a tone; no audio library is worth the dependency for that.
class WaveFile {
public:
    static constexpr std::uint32_t minimumSampleRate = 8000;
    static constexpr std::uint32_t maximumSampleRate = 384000;
    static constexpr std::uint16_t maximumChannels = 32;

    // What is wrong with render settings, or nothing when a file can be made from them: the rate a
    // whole number within [8000, 384000], 1–32 channels, 8, 16, 24 or 32 bits.
    static std::optional<std::string> problem(double sampleRate, std::int64_t channels, std::int64_t bitDepth);

    // The whole file: a "fmt " chunk (WAVE_FORMAT_EXTENSIBLE where more than two channels or more
    // than 16 bits need it, plain PCM otherwise) and a "data" chunk of `seconds` of a sine tone at
    // `frequency`, half of full scale, the same in every channel.
    static platform::Data sineTone(const WaveFormat& format, double seconds, double frequency = 440);

    // Writes sineTone() to `path` atomically. Throws platform::Error.
    static void writeSineTone(
        const std::filesystem::path& path, const WaveFormat& format, double seconds, double frequency = 440);
};

} // namespace MainApplicationStandIn
