// MPEG-4 and QuickTime files: the movie box with its tracks, each track's handler (its media
// type) and sample descriptions (its subtypes and, for sound, the audio format).
#include "Platform/Media/Detail/MediaProbeFormats.hpp"

#include <algorithm>
#include <bit>

namespace platform::detail {

namespace {

    // A box found by children: its type code, plus the position and length of its body with the 8-
    // or 16-byte header already skipped.
    struct Box {
        std::uint32_t type = 0;
        std::size_t offset = 0; // of the body, inside the parent's buffer
        std::size_t size = 0;
    };

    // The boxes directly inside `view`; nothing when one of them does not fit.
    std::optional<std::vector<Box>> children(ByteView view)
    {
        std::vector<Box> boxes;
        std::size_t offset = 0;
        // Fewer than 8 remaining bytes cannot hold a box header and are ignored. The offset never
        // passes the end, because each size is checked against what remains.
        while (view.size() - offset >= 8) {
            if (boxes.size() >= maxChildBoxes)
                return std::nullopt;
            std::uint64_t size = *view.be32(offset);
            std::uint32_t type = *view.be32(offset + 4);
            std::size_t header = 8;
            // Size 1 means a 64-bit size follows the type and the header is 16 bytes; size 0 means
            // the box runs to the end of the parent.
            if (size == 1) {
                auto large = view.be(offset + 8, 8);
                if (!large)
                    return std::nullopt;
                size = *large;
                header = 16;
            } else if (size == 0) {
                size = view.size() - offset;
            }
            // Example: a box of size 24 at offset 0 gives a 16-byte body at 8, and the walk moves
            // on to offset 24. A size smaller than its own header is rejected.
            if (size < header || size > view.size() - offset)
                return std::nullopt;
            boxes.push_back({ type, offset + header, static_cast<std::size_t>(size - header) });
            offset += static_cast<std::size_t>(size);
        }
        return boxes;
    }

    std::optional<Box> child(ByteView view, std::uint32_t type)
    {
        // Parses every child anew on each call and returns the first box of the type; a broken
        // sibling anywhere makes the lookup fail.
        auto boxes = children(view);
        if (!boxes)
            return std::nullopt;
        for (const auto& box : *boxes)
            if (box.type == type)
                return box;
        return std::nullopt;
    }

    ByteView body(ByteView parent, const Box& box)
    {
        return ByteView(parent.sub(box.offset, box.size));
    }

    // Follows a path of box types down from `view`.
    std::optional<ByteView> descend(ByteView view, std::initializer_list<std::uint32_t> path)
    {
        // Each step takes the first child of that type; a step that is missing or cannot be parsed
        // gives nothing.
        for (auto type : path) {
            auto box = child(view, type);
            if (!box)
                return std::nullopt;
            view = body(view, *box);
        }
        return view;
    }

    std::uint32_t soundFormatID(std::uint32_t code, bool& isPCM)
    {
        static const std::uint32_t pcmCodes[] = { fourCharCode("lpcm"), fourCharCode("sowt"), fourCharCode("twos"),
            fourCharCode("raw "), fourCharCode("in24"), fourCharCode("in32"), fourCharCode("fl32"),
            fourCharCode("fl64"), fourCharCode("ipcm"), fourCharCode("fpcm") };
        // Every PCM variant, whatever its byte order or sample type, reports "lpcm"; isPCM tells
        // the caller to keep the bit depth.
        isPCM = std::find(std::begin(pcmCodes), std::end(pcmCodes), code) != std::end(pcmCodes);
        if (isPCM)
            return fourCharCode("lpcm");
        // "mp4a" is reported as "aac ", and every other code passes through unchanged.
        if (code == fourCharCode("mp4a"))
            return fourCharCode("aac ");
        return code;
    }

    // A sound sample description: versions 0 and 1 carry 16.16 rates, version 2 a double.
    std::optional<AudioFormat> soundFormat(ByteView entry, std::uint32_t code)
    {
        // Offsets count from the start of the entry, including its 8-byte size and type. The
        // version follows 6 reserved bytes and the 2-byte data reference index.
        auto version = entry.be16(16);
        if (!version)
            return std::nullopt;
        AudioFormat format;
        bool isPCM = false;
        format.formatID = soundFormatID(code, isPCM);
        format.isFloat = code == fourCharCode("fl32") || code == fourCharCode("fl64") || code == fourCharCode("fpcm");
        if (*version == 2) {
            // Version 2 gives a 64-bit float rate at 40, a 32-bit channel count at 48 and bits per
            // channel at 56.
            auto rate = entry.be(40, 8);
            auto channels = entry.be32(48);
            auto bits = entry.be32(56);
            if (!rate || !channels || !bits)
                return std::nullopt;
            format.sampleRate = std::bit_cast<double>(*rate);
            format.channelCount = *channels;
            format.bitsPerChannel = isPCM ? *bits : 0;
        } else {
            auto channels = entry.be16(24);
            auto bits = entry.be16(26);
            auto rate = entry.be32(32);
            if (!channels || !bits || !rate)
                return std::nullopt;
            format.channelCount = *channels;
            format.bitsPerChannel = isPCM ? *bits : 0;
            // The rate is 16.16 fixed point: 0xAC440000 divided by 65536 gives 44100.
            format.sampleRate = *rate / 65536.0;
        }
        if (!isPlausible(format))
            return std::nullopt;
        return format;
    }

    std::optional<MediaTrackInfo> track(ByteView trak)
    {
        auto media = descend(trak, { fourCharCode("mdia") });
        if (!media)
            return std::nullopt;
        auto handler = descend(*media, { fourCharCode("hdlr") });
        // The handler type sits after the 4-byte version and flags and a 4-byte predefined field.
        auto handlerType = handler ? handler->be32(8) : std::nullopt;
        if (!handlerType)
            return std::nullopt;
        MediaTrackInfo info;
        info.mediaType = *handlerType;

        auto descriptions = descend(*media, { fourCharCode("minf"), fourCharCode("stbl"), fourCharCode("stsd") });
        if (!descriptions)
            return info; // a track without sample descriptions has no formats
        // The entry count follows the 4-byte version and flags; entries start at 8, and each
        // begins with its own size.
        auto count = descriptions->be32(4);
        if (!count || *count > maxSampleDescriptions)
            return std::nullopt;
        std::size_t offset = 8;
        for (std::uint32_t index = 0; index < *count; ++index) {
            auto size = descriptions->be32(offset);
            auto code = descriptions->be32(offset + 4);
            // An entry smaller than its own 8-byte header, or one running past the stsd body,
            // fails the whole track.
            if (!size || !code || *size < 8 || !descriptions->has(offset, *size))
                return std::nullopt;
            ByteView entry(descriptions->sub(offset, *size));
            FormatDescription description { info.mediaType, *code, std::nullopt };
            if (info.mediaType == fourCharCode("soun")) {
                // Only sound tracks get an audio format, and one that cannot be read fails the
                // track rather than being skipped.
                description.audioFormat = soundFormat(entry, *code);
                if (!description.audioFormat)
                    return std::nullopt;
            }
            info.formatDescriptions.push_back(description);
            offset += *size;
        }
        return info;
    }

} // namespace

std::optional<MediaDescription> probeBoxes(const ByteSource& source)
{
    MediaDescription description;
    description.container = MediaContainer::quickTime;
    std::optional<std::vector<std::uint8_t>> movie;
    std::uint64_t offset = 0;
    // Only 16-byte headers are read from the source during this walk; box bodies stay in the
    // source until the movie is found.
    for (int count = 0; count < maxTopLevelBoxes && source.size() - offset >= 8; ++count) {
        auto bytes = source.read(offset, std::min<std::uint64_t>(16, source.size() - offset));
        ByteView view(*bytes);
        std::uint64_t size = *view.be32(0);
        std::uint32_t type = *view.be32(4);
        std::uint64_t header = 8;
        if (size == 1) {
            auto large = view.be(8, 8);
            if (!large)
                return std::nullopt;
            size = *large;
            header = 16;
        } else if (size == 0) {
            size = source.size() - offset;
        }
        if (size < header || size > source.size() - offset)
            return std::nullopt;
        // A major brand other than "qt  " marks an MPEG-4 file; with no ftyp box before the movie,
        // the container stays QuickTime.
        if (type == fourCharCode("ftyp")) {
            auto brand = source.read(offset + header, 4);
            if (!brand)
                return std::nullopt;
            if (*ByteView(*brand).be32(0) != fourCharCode("qt  "))
                description.container = MediaContainer::mpeg4;
        } else if (type == fourCharCode("moov")) {
            movie = source.read(offset + header, size - header); // capped: a huge movie box is not believed
            if (!movie)
                return std::nullopt;
            // The walk stops at the first movie box, so boxes after it are never read.
            break;
        }
        offset += size;
    }
    if (!movie)
        return std::nullopt;

    ByteView moov(*movie);
    auto boxes = children(moov);
    if (!boxes)
        return std::nullopt;
    for (const auto& box : *boxes) {
        if (box.type == fourCharCode("mvhd")) {
            ByteView header = body(moov, box);
            auto version = header.be(0, 1);
            if (!version)
                return std::nullopt;
            // Version 1 has 64-bit creation and modification times, so the timescale moves from
            // offset 12 to 20 and the duration widens to 8 bytes at 24.
            auto timescale = *version == 1 ? header.be32(20) : header.be32(12);
            auto duration = *version == 1 ? header.be(24, 8) : header.be(16, 4);
            if (!timescale || !duration)
                return std::nullopt;
            // Example: a timescale of 600 and a duration of 1800 give 3 seconds; a timescale of 0
            // leaves the duration unset.
            if (*timescale > 0)
                description.duration = static_cast<double>(*duration) / *timescale;
        } else if (box.type == fourCharCode("trak")) {
            if (description.tracks.size() >= maxTracks)
                return std::nullopt;
            auto info = track(body(moov, box));
            if (!info)
                return std::nullopt;
            description.tracks.push_back(std::move(*info));
        }
    }
    // A movie with no tracks is not an audio file; otherwise every track must have the handler
    // "soun".
    bool onlySound = !description.tracks.empty();
    for (const auto& info : description.tracks)
        onlySound = onlySound && info.mediaType == fourCharCode("soun");
    // QuickTime movies never open as audio files, even when they hold only sound.
    description.isAudioFile = description.container == MediaContainer::mpeg4 && onlySound;
    return description;
}

} // namespace platform::detail
