#pragma once

#include "Platform/Media/Detail/ByteSource.hpp"
#include "Platform/Media/MediaProbe.hpp"

#include <cstdint>

namespace platform::detail {

// How far the readers walk a file, so that a file made of empty or lying entries stops instead of
// spinning or growing what it is answered with; each is far beyond any real file's.
// Chunks read in a RIFF, RF64, AIFF, AIFC or CAF file, and the most bytes a header chunk (format,
// sizes) may hold: those are small, and a larger one is not believed.
inline constexpr int maxChunks = 4096;
inline constexpr std::uint64_t maxHeaderChunk = 64 * 1024;
// Boxes walked at the top of an MPEG-4 or QuickTime file to find its movie, boxes inside any one box,
// tracks of the movie, and sample descriptions of one track (a file has one or two of each track).
inline constexpr int maxTopLevelBoxes = 1024;
inline constexpr int maxChildBoxes = 4096;
inline constexpr int maxTracks = 256;
inline constexpr std::uint32_t maxSampleDescriptions = 64;

// Each reader is handed a source whose first bytes carry its signature and gives nothing for a
// file it cannot read in full confidence.
std::optional<MediaDescription> probeRiff(const ByteSource& source);
std::optional<MediaDescription> probeAiff(const ByteSource& source);
std::optional<MediaDescription> probeCaf(const ByteSource& source);
std::optional<MediaDescription> probeBoxes(const ByteSource& source);
std::optional<MediaDescription> probeFlac(const ByteSource& source);
std::optional<MediaDescription> probeOgg(const ByteSource& source);
std::optional<MediaDescription> probeMpegAudio(const ByteSource& source);

// A format is believable when its rate and channel count are within what any codec uses.
bool isPlausible(const AudioFormat& format);
// One sound track holding `format`, with the subtype its format code; nothing when the format
// or the duration is not believable.
std::optional<MediaDescription> audioFileDescription(
    MediaContainer container, const AudioFormat& format, std::optional<double> duration);

} // namespace platform::detail
