// The chunked audio files: RIFF WAVE and RF64 (little-endian chunks), AIFF and AIFC, and CAF.
#include "Platform/Media/Detail/MediaProbeFormats.hpp"

#include <bit>
#include <cmath>

namespace platform::detail {

namespace {

    // A chunk header as read: its four-character id (read big-endian, as the ids are compared),
    // the position of its body and the body's length in bytes.
    struct Chunk {
        std::uint32_t id = 0;
        std::uint64_t offset = 0; // of the body
        std::uint64_t size = 0;
    };

    std::optional<std::vector<std::uint8_t>> readBody(
        const ByteSource& source, const Chunk& chunk, std::uint64_t minimum)
    {
        // Only header chunks go through here: a body below the minimum is rejected, and one larger
        // than maxHeaderChunk is never read.
        if (chunk.size < minimum || chunk.size > maxHeaderChunk)
            return std::nullopt;
        return source.read(chunk.offset, chunk.size);
    }

    std::uint32_t waveFormatID(std::uint16_t tag, bool& isFloat)
    {
        // Tag 3 is float and tag 1 integer PCM; both report "lpcm" and are told apart by isFloat.
        isFloat = tag == 3;
        switch (tag) {
        case 1:
        case 3:
            return fourCharCode("lpcm");
        case 6:
            return fourCharCode("alaw");
        case 7:
            return fourCharCode("ulaw");
        case 0x55:
            return fourCharCode(".mp3");
        default:
            // Other wave tags keep their number, as "ms" followed by the tag.
            return (std::uint32_t('m') << 24) | (std::uint32_t('s') << 16) | tag;
        }
    }

    // 80-bit IEEE extended, big-endian: the sample rate of AIFF.
    std::optional<double> extended80(ByteView view, std::size_t offset)
    {
        auto exponentWord = view.be16(offset);
        auto mantissa = view.be(offset + 2, 8);
        if (!exponentWord || !mantissa)
            return std::nullopt;
        // Removes the 16383 bias and treats the 64-bit mantissa as an integer. For example, 44100
        // Hz is stored as exponent 0x400E with mantissa 0xAC44 shifted left by 48, and 16398 -
        // 16383 - 63 = -48 brings it back to 44100.
        int exponent = (*exponentWord & 0x7fff) - 16383 - 63;
        double value = std::ldexp(static_cast<double>(*mantissa), exponent);
        if (*exponentWord & 0x8000)
            value = -value;
        // A huge exponent overflows to infinity and is rejected.
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }

} // namespace

std::optional<MediaDescription> probeRiff(const ByteSource& source)
{
    auto head = source.read(0, 12);
    if (!head)
        return std::nullopt;
    ByteView header(*head);
    bool isRF64 = header.matches(0, "RF64");
    if (!header.matches(8, "WAVE"))
        return std::nullopt;

    std::optional<std::vector<std::uint8_t>> format, ds64;
    std::optional<std::uint32_t> factFrames;
    std::optional<Chunk> data;
    std::uint64_t offset = 12;
    // Chunk ids are compared as big-endian text, while sizes are little-endian 32-bit. The walk
    // stops at maxChunks or when fewer than 8 bytes remain.
    for (int count = 0; count < maxChunks && offset <= source.size() && source.size() - offset >= 8; ++count) {
        auto bytes = source.read(offset, 8);
        ByteView view(*bytes);
        Chunk chunk { *view.be32(0), offset + 8, *view.le32(4) };
        auto id = chunk.id;
        if (id == fourCharCode("ds64")) {
            ds64 = readBody(source, chunk, 24);
            if (!ds64)
                return std::nullopt;
        } else if (id == fourCharCode("fmt ")) {
            format = readBody(source, chunk, 16);
            if (!format)
                return std::nullopt;
        } else if (id == fourCharCode("fact")) {
            // A fact chunk that cannot be read is ignored, since it is used only for a duration.
            auto body = readBody(source, chunk, 4);
            if (body)
                factFrames = ByteView(*body).le32(0);
        } else if (id == fourCharCode("data")) {
            if (isRF64 && chunk.size == 0xffffffff) {
                // The real size is in the ds64 chunk, which must come first.
                if (!ds64)
                    return std::nullopt;
                // The ds64 body holds the 64-bit data size at 8 and the sample count at 16.
                chunk.size = *ByteView(*ds64).le(8, 8);
            }
            data = chunk;
        }
        // Checked after the data size is replaced, so an RF64 data chunk is judged by its 64-bit
        // size.
        if (chunk.size > source.size() - chunk.offset) {
            // A chunk that runs past the end: the data chunk of a file cut short, or a lie.
            return std::nullopt;
        }
        // An odd-sized body is followed by a pad byte: a 5-byte body at offset 20 puts the next
        // header at 26.
        offset = chunk.offset + chunk.size + (chunk.size & 1);
        // Chunks after both fmt and data have been seen are never read.
        if (data && format)
            break;
    }
    if (!format || !data)
        return std::nullopt;

    ByteView fmt(*format);
    std::uint16_t tag = *fmt.le16(0);
    if (tag == 0xfffe) {
        // The extensible form names its real format in the first bytes of the sub-format GUID.
        auto subFormat = fmt.le16(24);
        if (!subFormat)
            return std::nullopt;
        tag = *subFormat;
    }
    AudioFormat audio;
    // The fmt body has channels at 2, rate at 4, block align at 12 and bits at 14; readBody has
    // guaranteed at least 16 bytes.
    audio.channelCount = *fmt.le16(2);
    audio.sampleRate = *fmt.le32(4);
    auto blockAlign = *fmt.le16(12);
    audio.formatID = waveFormatID(tag, audio.isFloat);
    bool isPCM = audio.formatID == fourCharCode("lpcm");
    audio.bitsPerChannel = isPCM ? *fmt.le16(14) : 0;
    if (isPCM && (audio.bitsPerChannel == 0 || blockAlign == 0))
        return std::nullopt;

    std::optional<double> duration;
    if (audio.sampleRate > 0) {
        // PCM duration counts whole frames: 176400 data bytes with block align 4 at 44100 Hz give
        // 44100 frames, which is one second.
        if (isPCM)
            duration = static_cast<double>(data->size / blockAlign) / audio.sampleRate;
        else if (isRF64 && ds64)
            duration = static_cast<double>(*ByteView(*ds64).le(16, 8)) / audio.sampleRate;
        else if (factFrames)
            duration = *factFrames / audio.sampleRate;
    }
    return audioFileDescription(isRF64 ? MediaContainer::rf64 : MediaContainer::wave, audio, duration);
}

std::optional<MediaDescription> probeAiff(const ByteSource& source)
{
    auto head = source.read(0, 12);
    if (!head)
        return std::nullopt;
    ByteView header(*head);
    bool isAIFC = header.matches(8, "AIFC");
    if (!isAIFC && !header.matches(8, "AIFF"))
        return std::nullopt;

    std::optional<std::vector<std::uint8_t>> common;
    std::optional<Chunk> sound;
    std::uint64_t offset = 12;
    for (int count = 0; count < maxChunks && offset <= source.size() && source.size() - offset >= 8; ++count) {
        auto bytes = source.read(offset, 8);
        ByteView view(*bytes);
        // AIFF chunk sizes are big-endian, unlike RIFF's.
        Chunk chunk { *view.be32(0), offset + 8, *view.be32(4) };
        if (chunk.size > source.size() - chunk.offset)
            return std::nullopt;
        if (chunk.id == fourCharCode("COMM")) {
            // COMM holds channels, frame count, bits and an 80-bit rate in 18 bytes; AIFC appends
            // the 4-byte compression type.
            common = readBody(source, chunk, isAIFC ? 22 : 18);
            if (!common)
                return std::nullopt;
        } else if (chunk.id == fourCharCode("SSND")) {
            sound = chunk;
        }
        // The walk does not stop early, so a later COMM or SSND chunk replaces an earlier one.
        offset = chunk.offset + chunk.size + (chunk.size & 1);
    }
    if (!common)
        return std::nullopt;

    ByteView comm(*common);
    AudioFormat audio;
    audio.channelCount = *comm.be16(0);
    std::uint32_t frames = *comm.be32(2);
    audio.bitsPerChannel = *comm.be16(6);
    auto rate = extended80(comm, 8);
    if (!rate)
        return std::nullopt;
    audio.sampleRate = *rate;
    audio.formatID = fourCharCode("lpcm");
    if (isAIFC) {
        auto compression = *comm.be32(18);
        // Float compression codes stay "lpcm" with isFloat set, and the integer codes NONE, sowt,
        // twos and raw also keep "lpcm". Any other code becomes the format.
        if (compression == fourCharCode("fl32") || compression == fourCharCode("FL32")
            || compression == fourCharCode("fl64") || compression == fourCharCode("FL64"))
            audio.isFloat = true;
        else if (compression != fourCharCode("NONE") && compression != fourCharCode("sowt")
            && compression != fourCharCode("twos") && compression != fourCharCode("raw "))
            audio.formatID = compression;
    }
    bool isPCM = audio.formatID == fourCharCode("lpcm");
    if (!isPCM)
        audio.bitsPerChannel = 0;
    else if (audio.bitsPerChannel == 0 || audio.bitsPerChannel > 64)
        return std::nullopt;
    if (isPCM && frames > 0) {
        // The sound data must hold every frame the header counts (after its 8-byte preamble).
        std::uint64_t needed = std::uint64_t(frames) * audio.channelCount * ((audio.bitsPerChannel + 7) / 8);
        if (!sound || sound->size < 8 || sound->size - 8 < needed)
            return std::nullopt;
    }
    std::optional<double> duration;
    if (audio.sampleRate > 0)
        duration = frames / audio.sampleRate;
    return audioFileDescription(isAIFC ? MediaContainer::aifc : MediaContainer::aiff, audio, duration);
}

std::optional<MediaDescription> probeCaf(const ByteSource& source)
{
    auto head = source.read(0, 8);
    // The version that follows "caff" must be 1.
    if (!head || *ByteView(*head).be16(4) != 1)
        return std::nullopt;

    std::optional<std::vector<std::uint8_t>> desc, packets;
    std::optional<Chunk> data;
    std::uint64_t offset = 8;
    for (int count = 0; count < maxChunks && offset <= source.size() && source.size() - offset >= 12; ++count) {
        auto bytes = source.read(offset, 12);
        ByteView view(*bytes);
        // CAF chunk headers are 12 bytes, a big-endian id and a 64-bit size, and bodies are not
        // padded.
        Chunk chunk { *view.be32(0), offset + 12, *view.be(4, 8) };
        if (chunk.id == fourCharCode("data") && chunk.size == ~std::uint64_t(0))
            chunk.size = source.size() - chunk.offset; // a data chunk still being written runs to the end
        if (chunk.size > source.size() - chunk.offset)
            return std::nullopt;
        if (chunk.id == fourCharCode("desc")) {
            desc = readBody(source, chunk, 32);
            if (!desc)
                return std::nullopt;
        } else if (chunk.id == fourCharCode("pakt")) {
            // A packet table that cannot be read is dropped, and the duration falls back to the
            // data chunk.
            packets = readBody(source, chunk, 24);
        } else if (chunk.id == fourCharCode("data")) {
            if (chunk.size < 4) // the edit count comes first
                return std::nullopt;
            data = chunk;
        }
        offset = chunk.offset + chunk.size;
    }
    if (!desc)
        return std::nullopt;

    ByteView view(*desc);
    AudioFormat audio;
    // The desc body holds a big-endian double rate, then format id, flags, bytes per packet,
    // frames per packet, channels and bits, 32 bytes in all.
    audio.sampleRate = std::bit_cast<double>(*view.be(0, 8));
    audio.formatID = *view.be32(8);
    auto flags = *view.be32(12);
    auto bytesPerPacket = *view.be32(16);
    auto framesPerPacket = *view.be32(20);
    audio.channelCount = *view.be32(24);
    audio.bitsPerChannel = *view.be32(28);
    // Flag bit 0 marks float samples, and is read only for "lpcm".
    audio.isFloat = audio.formatID == fourCharCode("lpcm") && (flags & 1) != 0;
    if (!isPlausible(audio))
        return std::nullopt;

    std::optional<double> duration;
    // The packet table's 64-bit field at 8 is divided by the rate, which isPlausible has held to
    // at least 1. Without a packet table, constant-size packets give the duration from the data
    // size less its 4-byte edit count: 4004 bytes at 4 bytes and 1 frame per packet at 1000 Hz
    // give 1 second.
    if (packets)
        duration = static_cast<double>(*ByteView(*packets).be(8, 8)) / audio.sampleRate;
    else if (data && bytesPerPacket > 0 && framesPerPacket > 0)
        duration = static_cast<double>((data->size - 4) / bytesPerPacket) * framesPerPacket / audio.sampleRate;
    return audioFileDescription(MediaContainer::caf, audio, duration);
}

} // namespace platform::detail
