/*
 * Checks WaveFile by reading its output back with readWave: the header fields and tone shape
 * sineTone writes for each format, the single file writeSineTone leaves on disk, and the verdict
 * problem gives on sample rate, channels and bit depth.
 */
#include "WaveReader.hpp"

#include "MainApplicationStandIn/WaveFile.hpp"

#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace MainApplicationStandIn;
using namespace standintest;

TEST(WaveFile, WritesTheAskedFormatWithAToneAReaderFinds)
{
    struct Case {
        WaveFormat format;
        std::uint16_t formatTag;
    };
    // Formats with more than 16 bits or more than two channels expect the extensible tag, with the
    // plain tag as sub-format; the others expect the plain tag.
    const Case cases[] = {
        { { 48000, 2, 24 }, 0xFFFE }, // the panel's defaults: more than 16 bits needs the extensible form
        { { 44100, 1, 16 }, 0x0001 }, { { 96000, 6, 32 }, 0xFFFE }, { { 8000, 1, 8 }, 0x0001 },
        { { 22050, 3, 8 }, 0xFFFE }, // odd data size: the chunk is padded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format.sampleRate) + "/" + std::to_string(c.format.channels) + "/"
            + std::to_string(c.format.bitDepth));
        // 0.3 s of a 441 Hz tone, the duration and frequency the frame and quarter-period checks
        // below derive from.
        auto data = WaveFile::sineTone(c.format, 0.3, 441);
        auto info = readWave(data);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->formatTag, c.formatTag);
        if (c.formatTag == 0xFFFE) {
            EXPECT_EQ(info->subFormat, 0x0001);
        }
        EXPECT_EQ(info->channels, c.format.channels);
        EXPECT_EQ(info->sampleRate, c.format.sampleRate);
        EXPECT_EQ(info->bitsPerSample, c.format.bitDepth);
        // For example 2 channels of 24 bits give 6 bytes a frame, and 48000 frames a second give
        // 288000 bytes a second.
        EXPECT_EQ(info->blockAlign, c.format.channels * c.format.bitDepth / 8);
        EXPECT_EQ(info->byteRate, c.format.sampleRate * info->blockAlign);
        // 22050 Hz for 0.3 s gives 6615 frames, and at 3 bytes a frame 19845 bytes, the odd size
        // that forces a pad byte.
        auto frames = std::uint32_t(std::llround(0.3 * c.format.sampleRate));
        EXPECT_EQ(info->dataSize, frames * info->blockAlign);
        // A quarter period in, the tone is at its peak of half scale; at the start it is silent.
        double quarter = c.format.sampleRate / 441.0 / 4;
        EXPECT_NEAR(sampleAt(data, *info, 0), 0, 0.01);
        EXPECT_NEAR(sampleAt(data, *info, std::uint32_t(std::lround(quarter))), 0.5, 0.02);
    }
}

TEST(WaveFile, WritesAFileInOnePiece)
{
    platform::test::TestFolder folder;
    auto path = folder.path() / "tone.wav";
    WaveFile::writeSineTone(path, { 48000, 2, 16 }, 0.25);
    auto info = readWave(platform::FileManager::defaultManager().contents(path.string()));
    ASSERT_TRUE(info);
    // 0.25 s at 48000 Hz is 12000 frames, at 4 bytes each for 2 channels of 16 bits.
    EXPECT_EQ(info->dataSize, 12000u * 4);
    // Only the wave file remains in the folder, with nothing left beside it.
    EXPECT_EQ(platform::FileManager::defaultManager().contentsOfDirectory(folder.path().string()).size(), 1u);
}

TEST(WaveFile, NamesWhatIsWrongWithSettings)
{
    struct Case {
        double sampleRate;
        std::int64_t channels, bitDepth;
        bool valid;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Valid from 8000 Hz, 1 channel, 8 bits up to 384000 Hz, 32 channels, 32 bits; refused for
    // zero, negative, NaN, fractional or huge rates, channels outside 1 to 32, and bit depths of 0
    // or 12.
    const Case cases[] = {
        { 48000, 2, 24, true },
        { 384000, 32, 32, true },
        { 8000, 1, 8, true },
        { 0, 2, 24, false },
        { -48000, 2, 24, false },
        { nan, 2, 24, false },
        { 44100.5, 2, 24, false },
        { 1e9, 2, 24, false },
        { 48000, -1, 24, false },
        { 48000, 0, 24, false },
        { 48000, 33, 24, false },
        { 48000, 2, 0, false },
        { 48000, 2, 12, false },
    };
    // problem answers nothing for valid settings and something for invalid ones, so its negation
    // is the verdict.
    for (const auto& c : cases)
        EXPECT_EQ(!WaveFile::problem(c.sampleRate, c.channels, c.bitDepth), c.valid)
            << c.sampleRate << " " << c.channels << " " << c.bitDepth;
}
