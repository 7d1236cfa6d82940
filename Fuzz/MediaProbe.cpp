// Fuzz target for the media probe: any bytes, read as a media file. The probe gives a description
// or nothing; a crash, a sanitizer report, an exception or a huge allocation is a finding.
#include "Platform/Media/MediaProbe.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void put(std::string& bytes, const std::string& text)
{
    bytes += text;
}
// Appends the low `width` bytes of `value`, least significant first: le(bytes, 0x1234, 2) appends
// 0x34 then 0x12.
void le(std::string& bytes, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes += char((value >> (8 * i)) & 0xff);
}
// The same bytes most significant first, as the big-endian formats need: be(bytes, 0x1234, 2)
// appends 0x12 then 0x34.
void be(std::string& bytes, std::uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        bytes += char((value >> (8 * i)) & 0xff);
}

// Small valid files of each kind, so that the fuzzer starts inside the parsers.
void writeSeeds(const std::filesystem::path& folder)
{
    std::string wav = "RIFF";
    // The RIFF size counts all that follows it: 4 for WAVE, 24 for the fmt chunk, 8 for the data
    // chunk's header, then its 8 bytes, so 36 + 8 = 44.
    le(wav, 36 + 8, 4);
    put(wav, "WAVEfmt ");
    le(wav, 16, 4);
    // PCM, two channels, 48000 frames a second; the byte rate is 48000 × 4 = 192000 for a
    // four-byte frame of two 16-bit samples.
    le(wav, 1, 2), le(wav, 2, 2), le(wav, 48000, 4), le(wav, 192000, 4), le(wav, 4, 2), le(wav, 16, 2);
    put(wav, "data");
    le(wav, 8, 4);
    wav += std::string(8, '\0');

    std::string caf = "caff";
    be(caf, 1, 2), be(caf, 0, 2);
    put(caf, "desc");
    // The desc body is 32 bytes: an 8-byte rate, a 4-byte format id and five 4-byte fields.
    be(caf, 32, 8);
    be(caf, 0x40e5888000000000ull, 8); // 44100.0
    put(caf, "lpcm");
    be(caf, 2, 4), be(caf, 4, 4), be(caf, 1, 4), be(caf, 2, 4), be(caf, 16, 4);
    put(caf, "data");
    be(caf, 8, 8);
    caf += std::string(8, '\0');

    std::string aiff = "FORM";
    be(aiff, 4 + 26 + 16, 4);
    put(aiff, "AIFFCOMM");
    be(aiff, 18, 4);
    be(aiff, 1, 2), be(aiff, 2, 4), be(aiff, 16, 2);
    be(aiff, 0x400e, 2), be(aiff, 0xac44000000000000ull, 8);
    put(aiff, "SSND");
    be(aiff, 12, 4);
    aiff += std::string(12, '\0');

    std::string flac = "fLaC";
    be(flac, 0x80, 1), be(flac, 34, 3);
    flac += std::string(10, '\0');
    // STREAMINFO's packed 64 bits: the rate in the top 20 bits, channels minus one (1) at bit 41,
    // bits per sample minus one (15) at bit 36, and 44100 total samples in the low 36; 10 + 8 + 16
    // = 34 bytes.
    be(flac, (std::uint64_t(44100) << 44) | (1ull << 41) | (15ull << 36) | 44100, 8);
    flac += std::string(16, '\0');

    std::string mp3(2 * 417, '\0');
    for (int frame = 0; frame < 2; ++frame) {
        std::string header;
        be(header, 0xfffb9000, 4);
        mp3.replace(frame * 417, 4, header);
    }

    auto box = [](const std::string& type, const std::string& body) {
        std::string out;
        // A box's size counts its own 8-byte header, so box("ftyp", 8 bytes) is 16 bytes.
        be(out, 8 + body.size(), 4);
        return out + type + body;
    };
    std::string hdlr(8, '\0');
    hdlr += "soun" + std::string(12, '\0');
    std::string entry(6, '\0');
    be(entry, 1, 2), be(entry, 0, 8), be(entry, 2, 2), be(entry, 16, 2), be(entry, 0, 4), be(entry, 48000u << 16, 4);
    std::string stsd(4, '\0');
    be(stsd, 1, 4);
    stsd += box("lpcm", entry);
    std::string mvhd(12, '\0');
    be(mvhd, 600, 4), be(mvhd, 1200, 4);
    std::string trak = box("trak", box("mdia", box("hdlr", hdlr) + box("minf", box("stbl", box("stsd", stsd)))));
    std::string mp4 = box("ftyp", "M4A " + std::string(4, '\0')) + box("moov", box("mvhd", mvhd) + trak);

    std::string ogg = "OggS";
    ogg += std::string(22, '\0');
    ogg += char(1), ogg += char(30);
    ogg += "\x01vorbis";
    le(ogg, 0, 4), le(ogg, 2, 1), le(ogg, 44100, 4);
    // Pads the identification packet to the 30 bytes the segment table gave: 7 + 4 + 1 + 4 = 16
    // bytes written, then 14 zeros.
    ogg += std::string(30 - 16, '\0');

    for (const auto& [name, bytes] : { std::pair { "wav", wav }, { "caf", caf }, { "aiff", aiff }, { "flac", flac },
             { "mp3", mp3 }, { "mp4", mp4 }, { "ogg", ogg } })
        std::ofstream(folder / name, std::ios::binary) << bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A static's initialiser runs once, on the first input, so the seeds are written before the
    // first probe.
    static bool seeded = [] {
        if (const char* folder = std::getenv("MUV_FUZZ_WRITE_SEEDS"))
            writeSeeds(folder);
        return true;
    }();
    (void)seeded;
    auto description = platform::MediaProbe::probe({ data, size });
    // Touching each track's descriptions makes the sanitizer check what the probe built.
    if (description)
        for (const auto& track : description->tracks)
            (void)track.formatDescriptions.size();
    return 0;
}
