#pragma once

#include "Platform/Foundation/Value.hpp"
#include "Platform/Graphics/CGImage.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Qt/Graphics/SvgDocument.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

// One way of producing an image's picture: a bitmap, an SVG drawing or a drawing handler.
class ImageRep {
public:
    virtual ~ImageRep() = default;

    // Size in points.
    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    // Pixel dimensions; 0 for resolution-independent representations.
    virtual int pixelsWide() const { return 0; }
    virtual int pixelsHigh() const { return 0; }
    // Whether it draws equally well at every size (SVG, drawing handler).
    virtual bool isResolutionIndependent() const { return pixelsWide() == 0; }

    // The picture as a bitmap of the given pixel size; nothing when it cannot be drawn.
    virtual std::optional<qt::Bitmap> bitmapForPixelSize(int width, int height) const = 0;
    // A copy for an image copy; immutable representations may share themselves.
    virtual std::shared_ptr<ImageRep> copy() const = 0;

protected:
    explicit ImageRep(Size size)
        : m_size(size)
    {
    }

private:
    Size m_size;
};

// File types of bitmap encoding by raw values.
enum class BitmapImageFileType { tiff = 0, bmp = 1, gif = 2, jpeg = 3, png = 4 };

// A bitmap representation: RGBA with 8 bits per sample, 4 samples per pixel, 4 × width bytes per row.
class BitmapImageRep : public ImageRep {
public:
    // A transparent bitmap; nullptr for sizes outside 1...16384² pixels.
    static std::shared_ptr<BitmapImageRep> make(int pixelsWide, int pixelsHigh);
    static std::shared_ptr<BitmapImageRep> fromBitmap(qt::Bitmap bitmap, std::optional<Size> size = std::nullopt);
    // Decoded from PNG, JPEG, TIFF or other image data; nullptr when unreadable.
    static std::shared_ptr<BitmapImageRep> fromData(const Data& data);
    static std::shared_ptr<BitmapImageRep> fromCGImage(const CGImageRef& image);

    explicit BitmapImageRep(qt::Bitmap bitmap, Size size)
        : ImageRep(size)
        , m_bitmap(std::move(bitmap))
    {
    }

    int pixelsWide() const override { return m_bitmap.width(); }
    int pixelsHigh() const override { return m_bitmap.height(); }
    int bitsPerSample() const { return 8; }
    int samplesPerPixel() const { return 4; }
    bool hasAlpha() const { return true; }
    int bitsPerPixel() const { return 32; }
    int bytesPerRow() const { return 4 * pixelsWide(); }

    // Colour of a pixel (x from the left, y from the top); clear outside the bitmap.
    Color colorAtX(int x, int y) const;
    // Encodes as the file type; `compressionFactor` 0...1 applies to JPEG. Nothing for an
    // unsupported type.
    std::optional<Data> representationUsingType(
        BitmapImageFileType type, std::optional<double> compressionFactor = std::nullopt) const;
    std::optional<Data> TIFFRepresentation() const { return representationUsingType(BitmapImageFileType::tiff); }
    CGImageRef CGImage() const;

    std::optional<qt::Bitmap> bitmapForPixelSize(int width, int height) const override;
    std::shared_ptr<ImageRep> copy() const override;

    const qt::Bitmap& bitmap() const { return m_bitmap; }
    qt::Bitmap& mutableBitmap() { return m_bitmap; }

private:
    qt::Bitmap m_bitmap;
};

// An SVG drawing rendered at the pixel size asked for. Renders are cached per size.
class SvgImageRep : public ImageRep {
public:
    static std::shared_ptr<SvgImageRep> fromData(const Data& data);
    static std::shared_ptr<SvgImageRep> fromFile(const std::filesystem::path& path);

    SvgImageRep(qt::SvgDocument document, Size size)
        : ImageRep(size)
        , m_document(std::move(document))
    {
    }

    std::optional<qt::Bitmap> bitmapForPixelSize(int width, int height) const override;
    std::shared_ptr<ImageRep> copy() const override;

private:
    qt::SvgDocument m_document;
    mutable std::mutex m_mutex;
    mutable std::map<std::pair<int, int>, qt::Bitmap> m_cache;
};

// A picture drawn by a handler each time a new pixel size is needed, into a context whose user
// space is (0, 0, size) points, flipped as asked. The handler returns whether it drew.
class DrawingHandlerImageRep : public ImageRep {
public:
    using Handler = std::function<bool(const Rect& destination)>;

    DrawingHandlerImageRep(Size size, bool flipped, Handler handler)
        : ImageRep(size)
        , m_flipped(flipped)
        , m_handler(std::move(handler))
    {
    }

    bool isFlipped() const { return m_flipped; }
    std::optional<qt::Bitmap> bitmapForPixelSize(int width, int height) const override;
    std::shared_ptr<ImageRep> copy() const override;

private:
    bool m_flipped;
    Handler m_handler;
    mutable std::mutex m_mutex;
    mutable std::map<std::pair<int, int>, qt::Bitmap> m_cache;
};

} // namespace platform
