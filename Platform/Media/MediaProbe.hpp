#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// A four-character code from its text, first character most significant ("soun").
constexpr std::uint32_t fourCharCode(const char (&text)[5])
{
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16)
        | (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

// The on-disk format of an audio stream.
struct AudioFormat {
    double sampleRate = 0;
    std::uint32_t channelCount = 0;
    // "lpcm" for linear PCM of any sample size and byte order; the codec's code otherwise.
    std::uint32_t formatID = 0;
    // 0 for compressed formats.
    std::uint32_t bitsPerChannel = 0;
    bool isFloat = false;

    bool operator==(const AudioFormat&) const = default;
};

// One format description of a track: media type and subtype codes, and for sound the format.
struct FormatDescription {
    std::uint32_t mediaType = 0;
    std::uint32_t mediaSubType = 0;
    std::optional<AudioFormat> audioFormat;
};

struct MediaTrackInfo {
    // "soun", "vide", "tmcd", or the handler's code for other kinds.
    std::uint32_t mediaType = 0;
    std::vector<FormatDescription> formatDescriptions;
};

enum class MediaContainer { wave, rf64, aiff, aifc, caf, mpeg4, quickTime, flac, ogg, mpegAudio };

// What the probe read from a file's headers.
struct MediaDescription {
    MediaContainer container = MediaContainer::wave;
    // Seconds, when the headers say.
    std::optional<double> duration;
    std::vector<MediaTrackInfo> tracks;
    // Whether the file opens as an audio file: every container but movies and MPEG-4 files
    // holding anything other than sound.
    bool isAudioFile = false;
};

// Reads the facts of a media file from its headers alone: WAV (RF64 and the extensible format
// included), AIFF and AIFC, CAF, MPEG-4 and QuickTime boxes, and the first headers of FLAC, Ogg
// (Vorbis, Opus) and MPEG audio. Everything read from the file is checked against the bytes that
// are there; a truncated, lying or unknown file gives nothing.
namespace MediaProbe {

    std::optional<MediaDescription> probeFile(const std::string& path);
    std::optional<MediaDescription> probe(std::span<const std::uint8_t> bytes);

} // namespace MediaProbe

} // namespace platform
