/*
 * Compares a drawn bitmap with a stored reference PNG and allows small differences. matchesGolden
 * builds the reference path from MUV_GOLDEN_DIR and the output path from MUV_GOLDEN_OUTPUT_DIR,
 * both followed by the name plus ".png". When MUV_UPDATE_GOLDEN is exactly "1", it overwrites the
 * reference and passes without comparing. Otherwise there are three ways to fail: a missing
 * reference, a size mismatch, or too many outlying pixels. Each of these writes the drawing to the
 * output path through write and returns a failure naming it.
 */
#include "GoldenImage.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform::testing {

namespace {

    // A pixel is an outlier when any one of its four bytes differs from the reference by more than
    // this.
    constexpr int channelTolerance = 12;
    // This is the share of all pixels that may be outliers. For example, 100 × 100 pixels allows
    // 100.
    constexpr double outlierShare = 0.01;

    void write(const std::filesystem::path& path, const qt::Bitmap& bitmap)
    {
        // Creates missing folders first, so that writing into a fresh build tree or reference
        // folder can open the file.
        std::filesystem::create_directories(path.parent_path());
        const auto data = bitmap.encode(qt::Bitmap::FileFormat::png);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    }

} // namespace

::testing::AssertionResult matchesGolden(const qt::Bitmap& bitmap, const std::string& name)
{
    const std::filesystem::path reference = std::filesystem::path(MUV_GOLDEN_DIR) / (name + ".png");
    const std::filesystem::path actual = std::filesystem::path(MUV_GOLDEN_OUTPUT_DIR) / (name + ".png");
    if (const char* update = std::getenv("MUV_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        write(reference, bitmap);
        return ::testing::AssertionSuccess() << "wrote " << reference;
    }
    const auto expected = qt::Bitmap::fromFile(reference);
    if (!expected) {
        write(actual, bitmap);
        return ::testing::AssertionFailure() << "no reference " << reference << "; drawing kept at " << actual;
    }
    // Sizes are checked before the loop because the loop reads the reference at the drawing's
    // coordinates.
    if (expected->width() != bitmap.width() || expected->height() != bitmap.height()) {
        write(actual, bitmap);
        return ::testing::AssertionFailure() << "size " << bitmap.width() << "x" << bitmap.height() << " instead of "
                                             << expected->width() << "x" << expected->height();
    }
    int outliers = 0;
    int worst = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const auto a = bitmap.pixel(x, y);
            const auto b = expected->pixel(x, y);
            int difference = 0;
            // Each step of 8 selects one byte of the 32-bit pixel, so difference ends as the
            // largest gap over all four bytes.
            for (int shift = 0; shift < 32; shift += 8)
                difference = std::max(difference, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
            worst = std::max(worst, difference);
            if (difference > channelTolerance)
                ++outliers;
        }
    }
    // The product is truncated toward zero. A 60 × 40 drawing allows 24 outliers, while a 9 × 9
    // one allows 0, so any outlier fails it.
    const int allowed = static_cast<int>(bitmap.width() * bitmap.height() * outlierShare);
    if (outliers > allowed) {
        write(actual, bitmap);
        return ::testing::AssertionFailure() << outliers << " pixels differ by more than " << channelTolerance
                                             << " (worst " << worst << "); drawing kept at " << actual;
    }
    return ::testing::AssertionSuccess();
}

} // namespace platform::testing
