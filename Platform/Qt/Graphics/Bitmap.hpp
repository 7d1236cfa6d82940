#pragma once

#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform::qt {

// A pixel image in premultiplied 32-bit ARGB, at 72 dots per inch so that one font point is one
// pixel at scale 1. A value: copies share pixels until one is written.
class Bitmap {
public:
    enum class FileFormat { png, jpeg, tiff };

    // A null bitmap.
    Bitmap();
    // A transparent bitmap of the given pixel size (a zero or negative size gives a null bitmap).
    Bitmap(int width, int height);
    Bitmap(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(const Bitmap& other);
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap();

    // Decodes PNG, JPEG, TIFF, GIF, BMP or any other format Qt reads; nothing for data it cannot read.
    static std::optional<Bitmap> decode(std::span<const std::uint8_t> data);
    static std::optional<Bitmap> fromFile(const std::filesystem::path& path);

    // Encodes the pixels; quality is 0...1 for JPEG (negative: the codec's default).
    std::optional<std::vector<std::uint8_t>> encode(FileFormat format, double quality = -1) const;

    bool isNull() const;
    int width() const;
    int height() const;
    int bytesPerRow() const;

    // Premultiplied ARGB pixel (0xAARRGGBB); 0 outside the bitmap.
    std::uint32_t pixel(int x, int y) const;
    // Straight colour of a pixel, components in 0...1; transparent outside the bitmap.
    Rgba colorAt(int x, int y) const;

    const std::uint8_t* bits() const;
    std::uint8_t* mutableBits();

    void fill(const Rgba& color);
    Bitmap scaled(int width, int height, bool smooth = true) const;
    // The part inside (x, y, width, height); areas outside the bitmap are transparent.
    Bitmap copy(int x, int y, int width, int height) const;
    // Mirrored top to bottom.
    Bitmap flippedVertically() const;

    struct Impl;
    Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// Largest pixel count a bitmap may have; bigger requests give a null bitmap rather than a huge
// allocation.
inline constexpr std::int64_t maximumBitmapPixels = std::int64_t(16384) * 16384;

} // namespace platform::qt
