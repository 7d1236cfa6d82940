#pragma once

#include "Platform/Media/MediaAsset.hpp"

#include <optional>
#include <string>
#include <vector>

// Read-only answers about media files and players. Each call reads the file afresh.
namespace QRVKUtils {

// A track's format as two four-character texts ("soun" and "lpcm").
struct SimpleMediaFormat {
    std::string type;
    std::string subType;
};

// One entry per format description whose type and subtype read as text, in the track's order.
std::vector<SimpleMediaFormat> mediaFormats(const platform::MediaTrack& track);
// The file's own format when it opens as an audio file, else the first format of its audio tracks.
std::optional<platform::AudioFormat> audioFormat(const platform::URLAsset& asset);
bool hasAudio(const platform::URLAsset& asset);
bool hasVideo(const platform::URLAsset& asset);
bool hasTimecode(const platform::URLAsset& asset);
// Moving and not failed.
bool isPlaying(const platform::Player& player);

} // namespace QRVKUtils
