#pragma once

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Media/MediaProbe.hpp"

#include <optional>
#include <vector>

namespace platform {

// The media types of tracks.
namespace MediaType {
    inline constexpr std::uint32_t audio = fourCharCode("soun");
    inline constexpr std::uint32_t video = fourCharCode("vide");
    inline constexpr std::uint32_t timecode = fourCharCode("tmcd");
} // namespace MediaType

// One track of an asset with its format descriptions, in the file's order.
class MediaTrack {
public:
    explicit MediaTrack(MediaTrackInfo info)
        : m_info(std::move(info))
    {
    }
    std::uint32_t mediaType() const { return m_info.mediaType; }
    const std::vector<FormatDescription>& formatDescriptions() const { return m_info.formatDescriptions; }

private:
    MediaTrackInfo m_info;
};

// A media file named by URL. Every query reads the file's headers anew; an unreadable or unknown
// file has no tracks.
class URLAsset {
public:
    explicit URLAsset(Url url)
        : m_url(std::move(url))
    {
    }
    const Url& url() const { return m_url; }
    std::vector<MediaTrack> tracks() const;
    std::vector<MediaTrack> tracks(std::uint32_t mediaType) const;

private:
    Url m_url;
};

// A file opened for reading as audio. Movies and files that hold more than sound do not open.
class AudioFile {
public:
    // Fails with a POSIX error when the file cannot be read, and with "Not an audio file"
    // when it holds no audio format this reader knows.
    static AudioFile forReading(const Url& url);
    // The format on disk.
    const AudioFormat& fileFormat() const { return m_fileFormat; }

private:
    explicit AudioFile(AudioFormat format)
        : m_fileFormat(format)
    {
    }
    AudioFormat m_fileFormat;
};

// A player's transport as seen from outside. Nothing here decodes: implementations play.
class Player {
public:
    virtual ~Player() = default;
    // 0 when paused, 1 at normal speed.
    virtual double rate() const = 0;
    // Why the player failed, once it has.
    virtual std::optional<Error> error() const = 0;
};

} // namespace platform
