/*
 * Builds a complete RIFF/WAVE byte image in memory and writes it out. problem reports settings
 * outside the supported ranges. sineTone computes every chunk size before writing anything, so the
 * RIFF and chunk headers can come before the samples. It then appends the "fmt " chunk, with the
 * extensible tail when needed, and the "data" chunk of interleaved samples. writeSineTone passes
 * the finished bytes to FileManager in one write.
 */
#include "MainApplicationStandIn/WaveFile.hpp"

#include "Platform/Foundation/FileManager.hpp"

#include <cmath>
#include <numbers>

namespace MainApplicationStandIn {

namespace {

    constexpr std::uint16_t kFormatPCM = 0x0001;
    constexpr std::uint16_t kFormatExtensible = 0xFFFE;
    // KSDATAFORMAT_SUBTYPE_PCM after its first two bytes (the format tag).
    constexpr std::uint8_t kPCMSubFormatTail[14]
        = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

    // Appends the lowest `bytes` bytes of value, least significant first, as RIFF requires: put(d,
    // 0x1234, 2) appends 0x34 then 0x12. A negative sample cast to uint64 therefore writes its
    // two's-complement low bytes.
    void put(platform::Data& data, std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            data.push_back(std::uint8_t(value >> (8 * i)));
    }

    void putTag(platform::Data& data, const char* tag)
    {
        data.insert(data.end(), tag, tag + 4);
    }

} // namespace

std::optional<std::string> WaveFile::problem(double sampleRate, std::int64_t channels, std::int64_t bitDepth)
{
    // The NaN test comes first, since every comparison with NaN is false. sampleRate !=
    // floor(sampleRate) rejects fractional rates such as 44100.5.
    if (!std::isfinite(sampleRate) || sampleRate < minimumSampleRate || sampleRate > maximumSampleRate
        || sampleRate != std::floor(sampleRate))
        return "unsupported sample rate " + std::to_string(sampleRate);
    if (channels < 1 || channels > maximumChannels)
        return "unsupported channel count " + std::to_string(channels);
    if (bitDepth != 8 && bitDepth != 16 && bitDepth != 24 && bitDepth != 32)
        return "unsupported bit depth " + std::to_string(bitDepth);
    return std::nullopt;
}

platform::Data WaveFile::sineTone(const WaveFormat& format, double seconds, double frequency)
{
    // Default format (48000 Hz, 2 channels, 24 bits) for 0.4 s: bytesPerSample 3, blockAlign 6,
    // frames 19200, dataSize 115200. The 24 bits make it extensible, so formatSize is 40 and there
    // is no padding.
    const std::uint32_t bytesPerSample = format.bitDepth / 8;
    const std::uint32_t blockAlign = bytesPerSample * format.channels;
    const auto frames = std::uint32_t(std::llround(std::max(seconds, 0.0) * format.sampleRate));
    const std::uint32_t dataSize = frames * blockAlign;
    const bool extensible = format.channels > 2 || format.bitDepth > 16;
    const std::uint32_t formatSize = extensible ? 40 : 16;
    // RIFF chunks are padded to an even size.
    const std::uint32_t padding = dataSize % 2;

    platform::Data data;
    data.reserve(12 + 8 + formatSize + 8 + dataSize + padding);
    putTag(data, "RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk's header and
    // body (8 + formatSize), the data header (8), the data and the pad byte. That is 115260 for
    // the example above, and the whole file is 8 bytes longer.
    put(data, 4 + 8 + formatSize + 8 + dataSize + padding, 4);
    putTag(data, "WAVE");

    putTag(data, "fmt ");
    put(data, formatSize, 4);
    put(data, extensible ? kFormatExtensible : kFormatPCM, 2);
    put(data, format.channels, 2);
    put(data, format.sampleRate, 4);
    // Byte rate is frames per second times bytes per frame: 48000 × 6 = 288000 for the default
    // format.
    put(data, std::uint64_t(format.sampleRate) * blockAlign, 4);
    put(data, blockAlign, 2);
    put(data, format.bitDepth, 2);
    if (extensible) {
        put(data, 22, 2); // size of the extension
        put(data, format.bitDepth, 2); // valid bits per sample
        // Speaker positions: the first channels in the standard order, up to the 18 that have one.
        std::uint32_t mask = format.channels >= 18 ? 0x3FFFF : (1u << format.channels) - 1;
        put(data, mask, 4);
        put(data, kFormatPCM, 2);
        data.insert(data.end(), std::begin(kPCMSubFormatTail), std::end(kPCMSubFormatTail));
    }

    putTag(data, "data");
    put(data, dataSize, 4);
    const double amplitude = 0.5;
    // The largest positive signed sample, 32767 for 16 bits. At half amplitude a 16-bit peak
    // rounds to ±16384. An 8-bit peak rounds to ±64, stored as 64 to 192 after the offset of 128.
    const auto fullScale = double((std::uint64_t(1) << (format.bitDepth - 1)) - 1);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        double value = amplitude * std::sin(2 * std::numbers::pi * frequency * frame / format.sampleRate);
        auto sample = std::int64_t(std::llround(value * fullScale));
        // 8-bit WAVE samples are unsigned, the wider ones signed.
        std::uint64_t bits = format.bitDepth == 8 ? std::uint64_t(sample + 128) : std::uint64_t(sample);
        for (std::uint16_t channel = 0; channel < format.channels; ++channel)
            put(data, bits, int(bytesPerSample));
    }
    // The pad byte follows the samples but is not counted in dataSize. It appears only when frames
    // and blockAlign are both odd, e.g. 8-bit or 24-bit mono with an odd frame count.
    if (padding)
        data.push_back(0);
    return data;
}

void WaveFile::writeSineTone(
    const std::filesystem::path& path, const WaveFormat& format, double seconds, double frequency)
{
    platform::FileManager::defaultManager().write(path.string(), sineTone(format, seconds, frequency), true);
}

} // namespace MainApplicationStandIn
