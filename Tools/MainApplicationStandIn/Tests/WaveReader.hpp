/*
 * Parses a WAVE byte buffer into the fields its fmt and data chunks declare and reads single
 * samples from it, so tests can check what the writer produced without relying on it. readWave
 * checks the RIFF header and length, then walks the chunks in order, keeping the format fields and
 * where the data lies; sampleAt uses those fields to find and scale one frame of the first
 * channel. Any mismatch in size or missing chunk yields no result rather than partial fields.
 */
#pragma once

#include "Platform/Foundation/Value.hpp"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace standintest {

// Reads back what a WAVE file declares, walking its chunks as any reader would.
struct WaveInfo {
    std::uint16_t formatTag = 0;
    std::uint16_t subFormat = 0; // for WAVE_FORMAT_EXTENSIBLE
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t dataSize = 0;
};

// Assembles up to four bytes little-endian; data.at throws when the read runs past the end.
inline std::uint32_t little(const platform::Data& data, std::size_t offset, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t(data.at(offset + i)) << (8 * i);
    return value;
}

inline std::optional<WaveInfo> readWave(const platform::Data& data)
{
    auto tag = [&](std::size_t offset, const char* name) {
        // The size check comes first, so memcmp never reads past the buffer.
        return data.size() >= offset + 4 && std::memcmp(data.data() + offset, name, 4) == 0;
    };
    // The RIFF size counts everything after its own 8-byte header, so a 44-byte file must declare
    // 36.
    if (!tag(0, "RIFF") || !tag(8, "WAVE") || little(data, 4, 4) + 8 != data.size())
        return std::nullopt;
    WaveInfo info;
    bool haveFormat = false, haveData = false;
    // Chunks start after the 12-byte RIFF header; the walk stops once fewer than 8 bytes remain
    // for a chunk header.
    for (std::size_t offset = 12; offset + 8 <= data.size();) {
        std::uint32_t size = little(data, offset + 4, 4);
        // A chunk that claims more bytes than remain makes the whole file unreadable.
        if (offset + 8 + size > data.size())
            return std::nullopt;
        if (tag(offset, "fmt ")) {
            info.formatTag = std::uint16_t(little(data, offset + 8, 2));
            info.channels = std::uint16_t(little(data, offset + 10, 2));
            info.sampleRate = little(data, offset + 12, 4);
            info.byteRate = little(data, offset + 16, 4);
            info.blockAlign = std::uint16_t(little(data, offset + 20, 2));
            info.bitsPerSample = std::uint16_t(little(data, offset + 22, 2));
            // The sub-format is read only from a full extensible format chunk of at least 40
            // bytes, at 24 bytes into its body.
            if (info.formatTag == 0xFFFE && size >= 40)
                info.subFormat = std::uint16_t(little(data, offset + 32, 2));
            haveFormat = true;
        } else if (tag(offset, "data")) {
            info.dataOffset = std::uint32_t(offset + 8);
            info.dataSize = size;
            haveData = true;
        }
        // Odd-sized chunks are followed by one pad byte, which the next offset skips.
        offset += 8 + size + (size % 2);
    }
    // Both chunks must appear; when a tag repeats, the last such chunk wins.
    if (!haveFormat || !haveData)
        return std::nullopt;
    return info;
}

// The first channel's sample of `frame`, scaled to −1…1.
inline double sampleAt(const platform::Data& data, const WaveInfo& info, std::uint32_t frame)
{
    // Only whole-byte sample sizes are handled, and only the first channel of the frame is read.
    int bytes = info.bitsPerSample / 8;
    std::uint32_t raw = little(data, info.dataOffset + frame * info.blockAlign, bytes);
    // Full scale is the largest positive value, 32767 for 16 bits.
    double fullScale = double((std::uint64_t(1) << (info.bitsPerSample - 1)) - 1);
    if (info.bitsPerSample == 8)
        return (double(raw) - 128) / fullScale;
    std::int64_t value = raw;
    // Wider samples are signed: at 24 bits a raw 16777215 becomes -1.
    if (raw & (std::uint32_t(1) << (info.bitsPerSample - 1)))
        value -= std::int64_t(1) << info.bitsPerSample;
    return double(value) / fullScale;
}

} // namespace standintest
