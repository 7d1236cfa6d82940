/*
 * Runs MediaProbe over bytes built by the media fixtures. Each audio container must yield its
 * container kind, a duration and one sound track with its PCM format. A QuickTime movie read from
 * a file must list its three tracks in stored order, and an MPEG-4 file holding only sound must
 * count as an audio file. Truncated, self-contradicting or unrecognised bytes, and a missing file,
 * must all give no description.
 */
#include "Platform/Media/MediaProbe.hpp"

#include "Platform/Testing/MediaFixtures.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

using namespace platform;
namespace media = platform::test::media;

namespace {

// Lets fixtures stay as std::string, embedded zero bytes included, and hands MediaProbe a pointer
// and a length over them.
std::optional<MediaDescription> probe(const std::string& bytes)
{
    return MediaProbe::probe({ reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() });
}

// One audio fixture, with the container, audio format and duration in seconds it must yield.
struct AudioCase {
    const char* name;
    std::string bytes;
    MediaContainer container;
    AudioFormat format;
    double duration;
};

} // namespace

TEST(MediaProbe, ReadsTheFormatAndDurationOfAudioFiles)
{
    // 48000 Hz, two channels, linear PCM at 16 bits, shared by every case built with those
    // settings.
    const AudioFormat pcm48 { 48000, 2, fourCharCode("lpcm"), 16, false };
    // Each duration is frames over rate: 4800 / 48000 = 0.1 s, 9600 / 48000 = 0.2 s, 441 / 44100 =
    // 0.01 s and 2400 / 48000 = 0.05 s.
    const AudioCase cases[] = {
        { "wav", media::wav(48000, 2, 4800), MediaContainer::wave, pcm48, 0.1 },
        { "extensible wav", media::wav(48000, 2, 4800, true), MediaContainer::wave, pcm48, 0.1 },
        { "rf64", media::wav(48000, 2, 9600, false, true), MediaContainer::rf64, pcm48, 0.2 },
        { "aiff", media::aiff(1, 441), MediaContainer::aiff, { 44100, 1, fourCharCode("lpcm"), 16, false }, 0.01 },
        { "caf", media::caf(2, 2400), MediaContainer::caf, pcm48, 0.05 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto description = probe(c.bytes);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->container, c.container);
        EXPECT_TRUE(description->isAudioFile);
        ASSERT_TRUE(description->duration);
        // A 1e-9 s tolerance allows only floating-point error in the division.
        EXPECT_NEAR(*description->duration, c.duration, 1e-9);
        ASSERT_EQ(description->tracks.size(), 1u);
        EXPECT_EQ(description->tracks[0].mediaType, fourCharCode("soun"));
        ASSERT_EQ(description->tracks[0].formatDescriptions.size(), 1u);
        EXPECT_EQ(description->tracks[0].formatDescriptions[0].mediaSubType, fourCharCode("lpcm"));
        EXPECT_EQ(description->tracks[0].formatDescriptions[0].audioFormat, c.format);
    }
}

TEST(MediaProbe, ReadsTheTracksOfAMovieWithSoundAndTimecode)
{
    // The movie is written to disk so that probeFile's reading path is exercised, not only the
    // in-memory probe.
    test::TestFolder folder;
    auto path = folder.write("take.mov",
        media::movie(
            "qt  ", media::track("soun", "lpcm", 2) + media::track("tmcd", "tmcd") + media::track("vide", "avc1")));
    auto description = MediaProbe::probeFile(path);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->container, MediaContainer::quickTime);
    EXPECT_FALSE(description->isAudioFile);
    // value_or(0) turns a missing duration into a failed comparison instead of an exception.
    EXPECT_DOUBLE_EQ(description->duration.value_or(0), 2.0);
    ASSERT_EQ(description->tracks.size(), 3u);
    const std::pair<std::uint32_t, std::uint32_t> expected[] = { { fourCharCode("soun"), fourCharCode("lpcm") },
        { fourCharCode("tmcd"), fourCharCode("tmcd") }, { fourCharCode("vide"), fourCharCode("avc1") } };
    // Tracks must come back in the order the movie stores them.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(description->tracks[i].mediaType, expected[i].first);
        ASSERT_EQ(description->tracks[i].formatDescriptions.size(), 1u);
        EXPECT_EQ(description->tracks[i].formatDescriptions[0].mediaSubType, expected[i].second);
    }
    EXPECT_EQ(description->tracks[0].formatDescriptions[0].audioFormat,
        (AudioFormat { 48000, 2, fourCharCode("lpcm"), 16, false }));

    // An MPEG-4 file holding only sound opens as an audio file.
    auto audioOnly = probe(media::movie("M4A ", media::track("soun", "mp4a", 1)));
    ASSERT_TRUE(audioOnly);
    EXPECT_EQ(audioOnly->container, MediaContainer::mpeg4);
    EXPECT_TRUE(audioOnly->isAudioFile);
    EXPECT_EQ(audioOnly->tracks[0].formatDescriptions[0].audioFormat->formatID, fourCharCode("aac "));
}

TEST(MediaProbe, TruncatedLyingAndUnknownFilesAreAbsent)
{
    auto wav = media::wav(48000, 2, 4800);
    auto movie = media::movie("qt  ", media::track("soun", "lpcm"));
    auto hugeBox = movie;
    // Counting back one track's length from the end of the movie lands inside the last track,
    // which works only because the sound track is added last.
    hugeBox[movie.size() - media::track("soun", "lpcm").size() + 3] = '\x7f'; // the track claims 2 GB
    std::string zeroChannels = wav;
    // In the canonical WAV header the channel count is the little-endian 16-bit field at offset
    // 22; zeroing its low byte turns 2 channels into 0.
    zeroChannels[22] = 0;
    // After the lone header, the 'x' filler can never hold the sync bits, so the second-frame
    // check in probeMpegAudio fails wherever the first frame ends.
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "text", "hello, this is not a media file at all" },
        { "wav cut in its header", wav.substr(0, 30) },
        { "wav cut in its data", wav.substr(0, wav.size() - 100) },
        { "wav data size past the end", media::wav(48000, 2, 10, false, false, 1'000'000) },
        { "wav without channels", zeroChannels },
        { "rf64 cut in its ds64", media::wav(48000, 2, 10, false, true).substr(0, 30) },
        { "aiff counting more frames than it holds", media::aiff(2, 100, 1'000'000'000) },
        { "caf cut in its description", media::caf(2, 10).substr(0, 30) },
        { "movie cut in its movie box", movie.substr(0, movie.size() - 10) },
        { "movie with a box larger than its parent", hugeBox },
        { "lone MPEG frame sync", std::string("\xff\xfb\x90\x00", 4) + std::string(100, 'x') },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(probe(bytes));
    }
    // A path that cannot be opened yields no description rather than an error.
    EXPECT_FALSE(MediaProbe::probeFile("/nonexistent/take.wav"));
}
