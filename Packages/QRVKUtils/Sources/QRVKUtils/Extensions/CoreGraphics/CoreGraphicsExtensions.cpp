/*
 * Drawing and image helpers over the platform graphics layer: a guarded rounded rectangle, a path
 * drawn into a new image, square fitting, export format tables, file export and rescaling. Sizes
 * in points become whole pixel counts through one private helper, so drawing and scaling reject
 * the same non-finite and sub-pixel values. One table gives the raw value texts in both
 * directions, while separate switches choose the content type and the file format.
 */
#include "QRVKUtils/Extensions/CoreGraphics/CoreGraphicsExtensions.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Graphics/ImageExport.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace QRVKUtils {

using namespace platform;

void disableAntiAliasing(GraphicsContext& context)
{
    context.setShouldAntialias(false);
}

Path createRoundRect(const Rect& rect, double cornerRadius)
{
    // Example: a 10 × 20 rectangle with radius 5 fails because 10 is not below 10, so it gets
    // square corners and an error entry.
    if (cornerRadius * 2 < rect.size.width && cornerRadius * 2 < rect.size.height)
        return Path::roundedRect(rect, cornerRadius, cornerRadius);
    Log::error("Invalid size passed in", rect, "cornerRadius", cornerRadius);
    return Path::rect(rect);
}

namespace {

    // A pixel count from a size: truncated toward zero; nothing when it is not finite, not
    // positive or too large for a bitmap.
    std::optional<int> pixels(double points)
    {
        // Example: 3.9 gives 3, while 0.5 and NaN give nothing; the upper check keeps the int
        // conversion defined.
        if (!std::isfinite(points) || points < 1 || points > double(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(points);
    }

} // namespace

CGImageRef toCGImage(const Path& path, Size size, const Color& fillColor, const std::optional<Color>& strokeColor)
{
    const auto width = pixels(size.width);
    const auto height = pixels(size.height);
    const auto describe = [](double v) { return std::isfinite(v) ? std::to_string(std::int64_t(v)) : "nan"; };
    // Logged sizes are whole numbers or "nan", and infinities also print as "nan" because only
    // finite values are converted.
    Log::debug("Creating image at " + describe(size.width) + "x" + describe(size.height));
    // Sizes below one pixel or beyond the bitmap limit give no bitmap, as the platform's does.
    if (!width || !height || std::int64_t(*width) * *height > qt::maximumBitmapPixels)
        throw makeError(
            "Failed to create bitmap image, width: " + describe(size.width) + ", height: " + describe(size.height));
    // The limit check before this multiplies in 64 bits, so two large sides cannot overflow into a
    // small product.
    qt::Bitmap bitmap(*width, *height);
    if (bitmap.isNull())
        throw makeError(
            "Failed to create bitmap image, width: " + std::to_string(*width) + ", height: " + std::to_string(*height));
    {
        // Pixel coordinates from the lower left, as the bitmap context of the platform has.
        GraphicsContext context(bitmap, 1, false);
        GraphicsContext::CurrentScope scope(context);
        context.setShouldAntialias(true);
        context.setImageInterpolation(ImageInterpolation::low);
        context.setFillColor(fillColor);
        context.fillPath(path);
        // The stroke is drawn after the fill, so its line lies over the fill's edge.
        if (strokeColor) {
            context.setStrokeColor(*strokeColor);
            context.strokePath(path, {});
        }
    }
    // The block above has ended the context and its scope, so drawing is finished before the
    // bitmap is moved into the shared image.
    return std::make_shared<const CGImage>(std::move(bitmap));
}

Rect largestCenteredSquare(const Rect& rect)
{
    const double w = rect.size.width;
    const double h = rect.size.height;
    if (w == h)
        return rect;
    // Example: (0, 0, 100 × 40) gives (30, 0, 40 × 40); a tall rectangle is centred vertically
    // instead.
    if (h < w)
        return { rect.origin.x + (w - h) * 0.5, rect.origin.y, h, h };
    return { rect.origin.x, rect.origin.y + (h - w) * 0.5, w, w };
}

namespace {
    // Both rawValue and exportTypeFromRawValue scan this table linearly, so a new format needs an
    // entry here and cases in utType and exportImage.
    constexpr std::array<std::pair<ExportType, const char*>, 4> exportTypes { {
        { ExportType::png, "png" },
        { ExportType::jpeg, "jpeg" },
        { ExportType::heif, "heif" },
        { ExportType::tiff, "tiff" },
    } };
}

std::string rawValue(ExportType type)
{
    for (const auto& [value, raw] : exportTypes)
        if (value == type)
            return raw;
    return {};
}

std::optional<ExportType> exportTypeFromRawValue(const std::string& raw)
{
    for (const auto& [value, text] : exportTypes)
        if (raw == text)
            return value;
    return std::nullopt;
}

UTType utType(ExportType type)
{
    switch (type) {
    case ExportType::png:
        return UTType("image/png");
    case ExportType::jpeg:
        return UTType("image/jpeg");
    case ExportType::heif:
        return UTType("image/heif");
    case ExportType::tiff:
        return UTType("image/tiff");
    }
    // A value outside the enum's cases falls back to the generic image type.
    return UTType::image();
}

void exportImage(const CGImage& image, ExportType type, const Url& url)
{
    if (image.bitmap().isNull())
        throw makeError("Invalid colorSpace in returned CIImage");
    // Any type other than png, jpeg or heif is written as TIFF.
    const auto format = type == ExportType::png ? ImageFileFormat::png
        : type == ExportType::jpeg              ? ImageFileFormat::jpeg
        : type == ExportType::heif              ? ImageFileFormat::heif
                                                : ImageFileFormat::tiff;
    platform::exportImage(image, format, url.fileSystemPath());
}

std::optional<CGImageRef> scaled(const CGImage& image, Size size)
{
    const auto width = pixels(size.width);
    const auto height = pixels(size.height);
    // A size below one pixel on either axis gives nothing, and scaledImage is not called.
    if (!width || !height)
        return std::nullopt;
    return scaledImage(image, *width, *height);
}

} // namespace QRVKUtils
