#pragma once

#include "Platform/Media/Detail/ByteSource.hpp"
#include "Platform/Media/MediaProbe.hpp"

namespace platform::detail {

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
