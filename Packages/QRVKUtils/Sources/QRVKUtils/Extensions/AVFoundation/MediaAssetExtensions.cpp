/*
 * Answers questions about media assets through the platform's track and file readers. It gives the
 * format texts per track and an audio format, taken from the file first and from its tracks next.
 * It also tells whether tracks of a kind exist and whether a player is running.
 */
#include "QRVKUtils/Extensions/AVFoundation/MediaAssetExtensions.hpp"

#include "QRVKUtils/Extensions/Foundation/AudioNumericExtensions.hpp"

namespace QRVKUtils {

std::vector<SimpleMediaFormat> mediaFormats(const platform::MediaTrack& track)
{
    std::vector<SimpleMediaFormat> formats;
    for (const auto& description : track.formatDescriptions()) {
        // A type that is not clean UTF-8 (or names the replacement character) is no usable type.
        auto type = fourCharCodeToString(description.mediaType);
        if (!type || type->find("\xEF\xBF\xBD") != std::string::npos)
            continue;
        auto subType = fourCharCodeToString(description.mediaSubType);
        // The subtype needs only to read as text; the replacement-character test applies to the
        // type alone.
        if (!subType)
            continue;
        formats.push_back({ *type, *subType });
    }
    return formats;
}

std::optional<platform::AudioFormat> audioFormat(const platform::URLAsset& asset)
{
    try {
        return platform::AudioFile::forReading(asset.url()).fileFormat();
    } catch (const platform::Error&) {
        // Not an audio file by itself: a movie may still carry sound tracks.
    }
    // The first format description carrying an audio format wins, searching tracks and then their
    // descriptions in order.
    for (const auto& track : asset.tracks(platform::MediaType::audio))
        for (const auto& description : track.formatDescriptions())
            if (description.audioFormat)
                return description.audioFormat;
    return std::nullopt;
}

bool hasAudio(const platform::URLAsset& asset)
{
    return !asset.tracks(platform::MediaType::audio).empty();
}
bool hasVideo(const platform::URLAsset& asset)
{
    return !asset.tracks(platform::MediaType::video).empty();
}
bool hasTimecode(const platform::URLAsset& asset)
{
    return !asset.tracks(platform::MediaType::timecode).empty();
}

bool isPlaying(const platform::Player& player)
{
    // Any nonzero rate counts, reverse playback included.
    return player.rate() != 0 && !player.error();
}

} // namespace QRVKUtils
