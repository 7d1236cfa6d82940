// Stream formats read from their first headers: FLAC's stream information, the first page of an
// Ogg stream (Vorbis or Opus identification) and the first MPEG audio frames.
#include "Platform/Media/Detail/MediaProbeFormats.hpp"

namespace platform::detail {

std::optional<MediaDescription> probeFlac(const ByteSource& source)
{
    // "fLaC", then the first metadata block, which must be the 34-byte stream information.
    auto bytes = source.read(0, 8 + 34);
    if (!bytes)
        return std::nullopt;
    ByteView view(*bytes);
    // The first block's type, the low seven bits of byte 4, must be 0. Its length, bytes 5 to 7,
    // must be at least 34. The last-block flag in the top bit is not checked.
    if ((*view.be(4, 1) & 0x7f) != 0 || *view.be(5, 3) < 34)
        return std::nullopt;
    // Stream information bytes 10 to 17 hold, from the top bit down: a 20-bit sample rate, 3 bits
    // of channels minus one, 5 bits of bits per sample minus one, and a 36-bit count of samples
    // per channel.
    std::uint64_t packed = *view.be(8 + 10, 8);
    AudioFormat audio;
    audio.formatID = fourCharCode("flac");
    audio.sampleRate = static_cast<double>(packed >> 44);
    // The field stores the count minus one, so a field of 1 gives 2 channels and the range 0 to 7
    // covers 1 to 8 channels.
    audio.channelCount = static_cast<std::uint32_t>((packed >> 41) & 0x7) + 1;
    audio.bitsPerChannel = static_cast<std::uint32_t>((packed >> 36) & 0x1f) + 1;
    // A count of 0 means the total is unknown, and no duration is given; for example, 4800 samples
    // at 48000 Hz give 0.1 seconds.
    std::uint64_t frames = packed & 0xfffffffffull;
    std::optional<double> duration;
    if (frames > 0 && audio.sampleRate > 0)
        duration = static_cast<double>(frames) / audio.sampleRate;
    return audioFileDescription(MediaContainer::flac, audio, duration);
}

// Reads the 27-byte header of the first Ogg page and its lacing table, then at most 64 bytes of
// the first packet, which is enough for the identification fields read below.
std::optional<MediaDescription> probeOgg(const ByteSource& source)
{
    auto head = source.read(0, 27);
    if (!head)
        return std::nullopt;
    ByteView page(*head);
    // Byte 4 is the page format version, which must be 0.
    if (*page.be(4, 1) != 0)
        return std::nullopt;
    auto segments = *page.be(26, 1);
    auto table = source.read(27, segments);
    if (!table)
        return std::nullopt;
    // The first packet ends at the first lacing value below 255.
    std::uint64_t length = 0;
    // Lacing values 255, 255, 30 give a 540-byte packet. When every value is 255, the packet
    // continues past this page and the length is the table's sum, which the 64-byte cap below
    // keeps small.
    for (auto lacing : *table) {
        length += lacing;
        if (lacing < 255)
            break;
    }
    auto packet = source.read(27 + segments, std::min<std::uint64_t>(length, 64));
    if (!packet)
        return std::nullopt;
    ByteView view(*packet);
    AudioFormat audio;
    if (view.matches(0, "\x01vorbis")) {
        // The Vorbis identification header holds the channel count in byte 11 and the sample rate
        // as a little-endian 32-bit word at 12. A packet too short for either field gives no
        // description.
        auto channels = view.be(11, 1);
        auto rate = view.le32(12);
        if (!channels || !rate)
            return std::nullopt;
        audio.formatID = fourCharCode("vorb");
        audio.channelCount = static_cast<std::uint32_t>(*channels);
        audio.sampleRate = *rate;
    } else if (view.matches(0, "OpusHead")) {
        // In the Opus identification header the channel count is byte 9.
        auto channels = view.be(9, 1);
        if (!channels)
            return std::nullopt;
        audio.formatID = fourCharCode("opus");
        audio.channelCount = static_cast<std::uint32_t>(*channels);
        audio.sampleRate = 48000; // Opus always decodes at 48 kHz, whatever rate the input had
    } else {
        return std::nullopt;
    }
    return audioFileDescription(MediaContainer::ogg, audio, std::nullopt);
}

namespace {

    // Holds the parts of one MPEG audio frame header that the probe compares and reports; length
    // is the whole frame in bytes, padding included.
    struct FrameHeader {
        int version = 0; // 1, 2, or 25 for MPEG 2.5
        int layer = 0;
        double sampleRate = 0;
        std::uint32_t channels = 0;
        std::uint64_t length = 0;
    };

    // Decodes the big-endian 32-bit word at offset: 11 set sync bits, then version, layer, bitrate
    // index, sample-rate index, padding bit and channel mode. Gives nothing when fewer than four
    // bytes remain.
    std::optional<FrameHeader> frameHeader(ByteView view, std::size_t offset)
    {
        auto word = view.be32(offset);
        if (!word || (*word >> 21) != 0x7ff)
            return std::nullopt;
        int versionBits = (*word >> 19) & 3, layerBits = (*word >> 17) & 3;
        int bitrateIndex = (*word >> 12) & 15, rateIndex = (*word >> 10) & 3;
        int padding = (*word >> 9) & 1, mode = (*word >> 6) & 3;
        if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
            return std::nullopt; // reserved values, or free format whose length cannot be known
        static const int rates[] = { 44100, 48000, 32000 };
        static const int bitrates[2][3][15] = {
            { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
                { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
                { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
            { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
                { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
                { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } },
        };
        FrameHeader header;
        // Version bits 3, 2 and 0 mean MPEG 1, 2 and 2.5, and bits 1 were rejected above; layer
        // bits 3, 2 and 1 give layers 1, 2 and 3.
        header.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
        header.layer = 4 - layerBits;
        // MPEG 2 halves the MPEG 1 rates and MPEG 2.5 quarters them, so rate index 0 gives 44100,
        // 22050 or 11025 Hz.
        header.sampleRate = rates[rateIndex] / (header.version == 1 ? 1 : header.version == 2 ? 2 : 4);
        // Mode 3 is single channel; every other mode is reported as two channels.
        header.channels = mode == 3 ? 1 : 2;
        bool mpeg1 = header.version == 1;
        // MPEG 1 has one table row per layer, while MPEG 2 and 2.5 share one row for layer 1 and
        // one for layers 2 and 3.
        int layerRow = header.layer == 1 ? 0 : header.layer == 2 ? 1 : 2;
        std::uint64_t bitrate
            = bitrates[mpeg1 ? 0 : 1][mpeg1 ? layerRow : (header.layer == 1 ? 0 : 1)][bitrateIndex] * 1000ull;
        auto rate = static_cast<std::uint64_t>(header.sampleRate);
        // Layer 1 counts 4-byte slots. For example, MPEG 1 layer 3 at 128 kbps and 44100 Hz
        // without padding gives 144 × 128000 / 44100 = 417 bytes after integer division.
        if (header.layer == 1)
            header.length = (12 * bitrate / rate + padding) * 4;
        else if (header.layer == 3 && !mpeg1)
            header.length = 72 * bitrate / rate + padding;
        else
            header.length = 144 * bitrate / rate + padding;
        return header;
    }

} // namespace

std::optional<MediaDescription> probeMpegAudio(const ByteSource& source)
{
    // An ID3v2 tag may come first: ten bytes of header and a size of four 7-bit bytes.
    std::uint64_t start = 0;
    // Asks for at most ten bytes, fewer for a shorter file, so the ID3 test below also requires
    // the full ten.
    auto tag = source.read(0, std::min<std::uint64_t>(10, source.size()));
    if (!tag)
        return std::nullopt;
    ByteView tagView(*tag);
    if (tagView.matches(0, "ID3") && tagView.size() == 10) {
        std::uint64_t size = 0;
        // Bytes 6 to 9 hold seven bits each, high byte first. 00 00 02 01 gives (2 << 7) | 1 =
        // 257, so the first frame is looked for at 10 + 257 = 267. A byte with its top bit set
        // rejects the file.
        for (int i = 6; i < 10; ++i) {
            auto byte = *tagView.be(i, 1);
            if (byte & 0x80)
                return std::nullopt;
            size = (size << 7) | byte;
        }
        // Flag bit 0x10 of byte 5 marks a ten-byte footer after the tag.
        bool hasFooter = (*tagView.be(5, 1) & 0x10) != 0;
        start = 10 + size + (hasFooter ? 10 : 0);
    }
    // The first frame sits right after the tag and, unless it ends the file, is followed by a
    // second frame of the same kind: one plausible header alone is too easy to find by chance.
    auto bytes = source.read(start, std::min<std::uint64_t>(4, start <= source.size() ? source.size() - start : 0));
    // When the tag claims to reach past the end, zero bytes are requested and frameHeader finds no
    // word.
    if (!bytes)
        return std::nullopt;
    auto first = frameHeader(ByteView(*bytes), 0);
    if (!first)
        return std::nullopt;
    // A first frame running past the end rejects the file; one ending exactly at the end is
    // accepted on its own.
    std::uint64_t next = start + first->length;
    if (next > source.size())
        return std::nullopt;
    if (next < source.size()) {
        auto following = source.read(next, std::min<std::uint64_t>(4, source.size() - next));
        auto second = following ? frameHeader(ByteView(*following), 0) : std::nullopt;
        // Bitrate, padding and channel mode may differ between the two frames; version, layer and
        // rate may not.
        if (!second || second->version != first->version || second->layer != first->layer
            || second->sampleRate != first->sampleRate)
            return std::nullopt;
    }
    AudioFormat audio;
    // The format code follows the first frame's layer only.
    audio.formatID = first->layer == 3 ? fourCharCode(".mp3")
        : first->layer == 2            ? fourCharCode(".mp2")
                                       : fourCharCode(".mp1");
    audio.sampleRate = first->sampleRate;
    audio.channelCount = first->channels;
    return audioFileDescription(MediaContainer::mpegAudio, audio, std::nullopt);
}

} // namespace platform::detail
