/*
 * Answers track and audio-format queries by probing the file's headers on every call. The probe's
 * track infos become MediaTrack objects, and its first audio format becomes an AudioFile.
 */
#include "Platform/Media/MediaAsset.hpp"

#include <cerrno>
#include <unistd.h>

namespace platform {

std::vector<MediaTrack> URLAsset::tracks() const
{
    std::vector<MediaTrack> result;
    if (auto description = MediaProbe::probeFile(m_url.path()))
        for (auto& info : description->tracks)
            result.emplace_back(std::move(info));
    return result;
}

std::vector<MediaTrack> URLAsset::tracks(std::uint32_t mediaType) const
{
    auto all = tracks();
    std::vector<MediaTrack> result;
    for (auto& track : all)
        if (track.mediaType() == mediaType)
            result.push_back(std::move(track));
    return result;
}

AudioFile AudioFile::forReading(const Url& url)
{
    auto path = url.path();
    // Checked before probing so that an unreadable file fails with its errno rather than as "Not
    // an audio file".
    if (::access(path.c_str(), R_OK) != 0)
        throw Error::posix(errno, path);
    auto description = MediaProbe::probeFile(path);
    if (!description || !description->isAudioFile)
        throw Error::withDescription("MediaFile", 1, "Not an audio file: " + path);
    // The first audio format found, in track order, becomes the file format.
    for (const auto& track : description->tracks)
        for (const auto& format : track.formatDescriptions)
            if (format.audioFormat)
                return AudioFile(*format.audioFormat);
    throw Error::withDescription("MediaFile", 1, "Not an audio file: " + path);
}

} // namespace platform
