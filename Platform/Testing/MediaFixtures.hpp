#pragma once

#include <cstdint>
#include <string>

// Small media files written by tests themselves: just the headers a reader needs, a few bytes of
// silence, and switches to make them lie.
namespace platform::test::media {

inline void le(std::string& out, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out += char((value >> (8 * i)) & 0xff);
}
inline void be(std::string& out, std::uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xff);
}

// 16-bit PCM WAV; `extensible` writes the extensible format, `rf64` the RF64 form with a ds64
// chunk; `claimedDataSize` overrides the data chunk's size.
inline std::string wav(std::uint32_t rate, std::uint16_t channels, std::uint32_t frames, bool extensible = false,
    bool rf64 = false, std::int64_t claimedDataSize = -1)
{
    std::uint32_t dataSize = frames * channels * 2;
    std::string fmt;
    le(fmt, extensible ? 0xfffe : 1, 2), le(fmt, channels, 2), le(fmt, rate, 4), le(fmt, rate * channels * 2, 4);
    le(fmt, channels * 2, 2), le(fmt, 16, 2);
    if (extensible) {
        le(fmt, 22, 2), le(fmt, 16, 2), le(fmt, 3, 4);
        le(fmt, 1, 2); // the PCM sub-format GUID begins with its wave tag
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
    }
    std::string body = "WAVE";
    if (rf64) {
        body += "ds64";
        le(body, 28, 4), le(body, 0, 8), le(body, dataSize, 8), le(body, frames, 8), le(body, 0, 4);
    }
    body += "fmt ";
    le(body, fmt.size(), 4);
    body += fmt + "data";
    le(body, rf64 ? 0xffffffffu : claimedDataSize >= 0 ? std::uint64_t(claimedDataSize) : dataSize, 4);
    body += std::string(dataSize, '\0');
    std::string file = rf64 ? "RF64" : "RIFF";
    le(file, rf64 ? 0xffffffffu : body.size(), 4);
    return file + body;
}

// 16-bit AIFF at 44.1 kHz; `claimedFrames` overrides the frame count of the common chunk.
inline std::string aiff(std::uint16_t channels, std::uint32_t frames, std::int64_t claimedFrames = -1)
{
    std::string comm;
    be(comm, channels, 2), be(comm, claimedFrames >= 0 ? std::uint64_t(claimedFrames) : frames, 4), be(comm, 16, 2);
    be(comm, 0x400e, 2), be(comm, 0xac44000000000000ull, 8); // 44100 as 80-bit extended
    std::uint32_t soundSize = 8 + frames * channels * 2;
    std::string body = "AIFFCOMM";
    be(body, comm.size(), 4);
    body += comm + "SSND";
    be(body, soundSize, 4);
    body += std::string(soundSize, '\0');
    std::string file = "FORM";
    be(file, body.size(), 4);
    return file + body;
}

// 16-bit interleaved CAF at 48 kHz.
inline std::string caf(std::uint32_t channels, std::uint32_t frames)
{
    std::string file = "caff";
    be(file, 1, 2), be(file, 0, 2);
    file += "desc";
    be(file, 32, 8), be(file, 0x40e7700000000000ull, 8); // 48000.0
    file += "lpcm";
    be(file, 0x0c, 4), be(file, channels * 2, 4), be(file, 1, 4), be(file, channels, 4), be(file, 16, 4);
    file += "data";
    be(file, 4 + frames * channels * 2, 8);
    return file + std::string(4 + frames * channels * 2, '\0');
}

inline std::string box(const std::string& type, const std::string& body)
{
    std::string out;
    be(out, 8 + body.size(), 4);
    return out + type + body;
}

// A track with the handler `handler` and one sample description `code` (sound descriptions carry
// `channels` at 48 kHz).
inline std::string track(const std::string& handler, const std::string& code, std::uint16_t channels = 2)
{
    std::string hdlr(4, '\0');
    hdlr += "mhlr" + handler + std::string(12, '\0');
    std::string entry(6, '\0');
    be(entry, 1, 2);
    if (handler == "soun")
        be(entry, 0, 8), be(entry, channels, 2), be(entry, 16, 2), be(entry, 0, 4), be(entry, 48000u << 16, 4);
    std::string stsd(4, '\0');
    be(stsd, 1, 4);
    stsd += box(code, entry);
    return box("trak", box("mdia", box("hdlr", hdlr) + box("minf", box("stbl", box("stsd", stsd)))));
}

// A movie with a 2-second movie header (timescale 600) and the given tracks; brand "qt  " makes
// it a QuickTime movie.
inline std::string movie(const std::string& brand, const std::string& tracks)
{
    std::string mvhd(12, '\0');
    be(mvhd, 600, 4), be(mvhd, 1200, 4);
    return box("ftyp", brand + std::string(4, '\0')) + box("moov", box("mvhd", mvhd) + tracks);
}

} // namespace platform::test::media
