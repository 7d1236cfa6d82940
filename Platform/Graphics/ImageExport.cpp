/*
 * Writes a bitmap-backed image to a file as PNG, JPEG or TIFF through the bitmap's own encoder, or
 * as HEIF through libheif when the build has it. exportImage checks the image, sends HEIF to
 * writeHeif and every other format through encode and writeFile. Every failure becomes a thrown
 * platform::Error with domain "ImageExport" and code 1. Both write paths delete the target file
 * when writing fails. scaledImage separately resamples an image to a new pixel size.
 */
#include "Platform/Graphics/ImageExport.hpp"

#include "Platform/Foundation/Error.hpp"

#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

#ifdef MUV_HAVE_LIBHEIF
#include <libheif/heif.h>
#endif

namespace platform {

namespace {

    Error exportError(const std::string& description)
    {
        return Error::withDescription("ImageExport", 1, description);
    }

    // Truncates any existing file. A failed open, write or close leaves the stream failed, so the
    // check after close catches all three; the partial file is then removed before throwing.
    void writeFile(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            throw exportError("Failed to write image to " + path.string());
        }
    }

#ifdef MUV_HAVE_LIBHEIF
    // Owns a libheif object and frees it with the library's own function.
    template <class T, auto Free> struct HeifPtr {
        // Releases the object in its destructor, so the libheif objects are freed on every throw
        // that check makes.
        T* p = nullptr;
        ~HeifPtr()
        {
            if (p)
                Free(p);
        }
    };

    void check(heif_error error, const char* step)
    {
        if (error.code != heif_error_Ok)
            throw exportError(std::string("HEIF ") + step + " failed: " + (error.message ? error.message : ""));
    }

    void writeHeif(const CGImage& image, const std::filesystem::path& path)
    {
        HeifPtr<heif_context, heif_context_free> context { heif_context_alloc() };
        HeifPtr<heif_encoder, heif_encoder_release> encoder;
        check(heif_context_get_encoder_for_format(context.p, heif_compression_HEVC, &encoder.p), "encoder lookup");
        HeifPtr<heif_image, heif_image_release> picture;
        const int w = image.width();
        const int h = image.height();
        // 8-bit interleaved RGBA means four bytes per pixel.
        check(heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &picture.p), "image");
        check(heif_image_add_plane(picture.p, heif_channel_interleaved, w, h, 8), "plane");
        int stride = 0;
        // Rows are addressed with libheif's stride, which may be wider than w*4.
        std::uint8_t* out = heif_image_get_plane(picture.p, heif_channel_interleaved, &stride);
        if (!out)
            throw exportError("HEIF plane failed");
        const auto& bitmap = image.bitmap();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const qt::Rgba c = bitmap.colorAt(x, y);
                std::uint8_t* px = out + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4;
                // Components scaled by 255 are rounded to the nearest byte, for example 0.5
                // becomes 128.
                px[0] = std::uint8_t(c.red * 255 + 0.5);
                px[1] = std::uint8_t(c.green * 255 + 0.5);
                px[2] = std::uint8_t(c.blue * 255 + 0.5);
                px[3] = std::uint8_t(c.alpha * 255 + 0.5);
            }
        heif_encoder_set_lossy_quality(encoder.p, 90);
        check(heif_context_encode_image(context.p, picture.p, encoder.p, nullptr, nullptr), "encoding");
        const std::string file = path.string();
        const heif_error written = heif_context_write_to_file(context.p, file.c_str());
        if (written.code != heif_error_Ok) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            throw exportError("Failed to write image to " + file);
        }
    }
#endif

} // namespace

// Every format other than HEIF is always reported as available. HEIF needs an HEVC encoder inside
// libheif, not just libheif itself.
bool canExportImage(ImageFileFormat format)
{
    if (format != ImageFileFormat::heif)
        return true;
#ifdef MUV_HAVE_LIBHEIF
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
#else
    return false;
#endif
}

void exportImage(const CGImage& image, ImageFileFormat format, const std::filesystem::path& path)
{
    if (image.bitmap().isNull() || image.width() <= 0 || image.height() <= 0)
        throw exportError("Cannot export an empty image");
    if (format == ImageFileFormat::heif) {
#ifdef MUV_HAVE_LIBHEIF
        if (!canExportImage(format))
            throw exportError("HEIF export is not available: libheif has no HEVC encoder");
        writeHeif(image, path);
        return;
#else
        throw exportError("HEIF export is not available: built without libheif");
#endif
    }
    // Only png and jpeg are named here, so tiff and any other non-HEIF value are encoded as TIFF.
    const auto qtFormat = format == ImageFileFormat::png ? qt::Bitmap::FileFormat::png
        : format == ImageFileFormat::jpeg                ? qt::Bitmap::FileFormat::jpeg
                                                         : qt::Bitmap::FileFormat::tiff;
    auto bytes = image.bitmap().encode(qtFormat);
    if (!bytes || bytes->empty())
        throw exportError("Failed to encode image");
    writeFile(*bytes, path);
}

std::optional<CGImageRef> scaledImage(const CGImage& image, int width, int height)
{
    // The product is computed in 64 bits, so sizes whose area overflows int still fail the
    // maximumBitmapPixels check.
    if (width <= 0 || height <= 0 || image.bitmap().isNull()
        || std::int64_t(width) * std::int64_t(height) > qt::maximumBitmapPixels)
        return std::nullopt;
    qt::Bitmap scaled = image.bitmap().scaled(width, height, true);
    if (scaled.isNull())
        return std::nullopt;
    return std::make_shared<const CGImage>(std::move(scaled));
}

} // namespace platform
