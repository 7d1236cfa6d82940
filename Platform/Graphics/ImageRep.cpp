/*
 * Implements three kinds of image representation: a fixed bitmap, an SVG document, and a drawing
 * handler. Each one produces a bitmap at any pixel size requested. The bitmap kind scales its one
 * bitmap on demand. The SVG and drawing-handler kinds render fresh and keep up to four renders per
 * representation, keyed by pixel width and height, under a per-representation mutex. Each copy()
 * makes an independent representation of the same kind.
 */
#include "Platform/Graphics/ImageRep.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"

#include <cmath>

namespace platform {

namespace {

    // Renders kept per representation; a small bound keeps animated sizes from piling up.
    constexpr std::size_t maximumCachedRenders = 4;

    // When full, the entry at the cache's begin() is dropped before adding the new one. emplace
    // leaves an existing entry for the same key untouched.
    template <typename Cache> void remember(Cache& cache, std::pair<int, int> key, const qt::Bitmap& bitmap)
    {
        if (cache.size() >= maximumCachedRenders)
            cache.erase(cache.begin());
        cache.emplace(key, bitmap);
    }

} // namespace

std::shared_ptr<BitmapImageRep> BitmapImageRep::make(int pixelsWide, int pixelsHigh)
{
    qt::Bitmap bitmap(pixelsWide, pixelsHigh);
    if (bitmap.isNull())
        return nullptr;
    // The point size equals the pixel size, one point per pixel.
    return std::make_shared<BitmapImageRep>(std::move(bitmap), Size { double(pixelsWide), double(pixelsHigh) });
}

std::shared_ptr<BitmapImageRep> BitmapImageRep::fromBitmap(qt::Bitmap bitmap, std::optional<Size> size)
{
    if (bitmap.isNull())
        return nullptr;
    const Size s = size.value_or(Size { double(bitmap.width()), double(bitmap.height()) });
    return std::make_shared<BitmapImageRep>(std::move(bitmap), s);
}

std::shared_ptr<BitmapImageRep> BitmapImageRep::fromData(const Data& data)
{
    auto bitmap = qt::Bitmap::decode(data);
    return bitmap ? fromBitmap(std::move(*bitmap)) : nullptr;
}

std::shared_ptr<BitmapImageRep> BitmapImageRep::fromCGImage(const CGImageRef& image)
{
    return image ? fromBitmap(image->bitmap()) : nullptr;
}

Color BitmapImageRep::colorAtX(int x, int y) const
{
    const qt::Rgba c = m_bitmap.colorAt(x, y);
    return Color::deviceRGB(c.red, c.green, c.blue, c.alpha);
}

std::optional<Data> BitmapImageRep::representationUsingType(
    BitmapImageFileType type, std::optional<double> compressionFactor) const
{
    switch (type) {
    case BitmapImageFileType::png:
        return m_bitmap.encode(qt::Bitmap::FileFormat::png);
    case BitmapImageFileType::jpeg:
        // When no compression factor is given, -1 is passed to the encoder.
        return m_bitmap.encode(qt::Bitmap::FileFormat::jpeg, compressionFactor.value_or(-1));
    case BitmapImageFileType::tiff:
        return m_bitmap.encode(qt::Bitmap::FileFormat::tiff);
    case BitmapImageFileType::bmp:
    case BitmapImageFileType::gif:
        break;
    }
    return std::nullopt;
}

CGImageRef BitmapImageRep::CGImage() const
{
    return std::make_shared<const platform::CGImage>(m_bitmap);
}

std::optional<qt::Bitmap> BitmapImageRep::bitmapForPixelSize(int width, int height) const
{
    // At the exact size the stored bitmap itself is returned; any other size is smooth-scaled.
    if (width == m_bitmap.width() && height == m_bitmap.height())
        return m_bitmap;
    auto scaled = m_bitmap.scaled(width, height, true);
    if (scaled.isNull())
        return std::nullopt;
    return scaled;
}

std::shared_ptr<ImageRep> BitmapImageRep::copy() const
{
    return std::make_shared<BitmapImageRep>(m_bitmap, size());
}

std::shared_ptr<SvgImageRep> SvgImageRep::fromData(const Data& data)
{
    auto document = qt::SvgDocument::load(data);
    if (!document)
        return nullptr;
    const qt::PointF s = document->defaultSize();
    return std::make_shared<SvgImageRep>(std::move(*document), Size { s.x, s.y });
}

std::shared_ptr<SvgImageRep> SvgImageRep::fromFile(const std::filesystem::path& path)
{
    auto document = qt::SvgDocument::fromFile(path);
    if (!document)
        return nullptr;
    const qt::PointF s = document->defaultSize();
    return std::make_shared<SvgImageRep>(std::move(*document), Size { s.x, s.y });
}

std::optional<qt::Bitmap> SvgImageRep::bitmapForPixelSize(int width, int height) const
{
    // The lock is held through rendering, so renders of one SVG representation run one at a time.
    std::lock_guard lock(m_mutex);
    if (auto it = m_cache.find({ width, height }); it != m_cache.end())
        return it->second;
    qt::Bitmap bitmap = m_document.render(width, height);
    if (bitmap.isNull())
        return std::nullopt;
    remember(m_cache, { width, height }, bitmap);
    return bitmap;
}

std::shared_ptr<ImageRep> SvgImageRep::copy() const
{
    auto rep = std::make_shared<SvgImageRep>(m_document, size());
    return rep;
}

std::optional<qt::Bitmap> DrawingHandlerImageRep::bitmapForPixelSize(int width, int height) const
{
    {
        // The lock covers only the lookup and the insert below. The handler runs unlocked, so two
        // threads can render the same size, and the first one stored stays in the cache.
        std::lock_guard lock(m_mutex);
        if (auto it = m_cache.find({ width, height }); it != m_cache.end())
            return it->second;
    }
    qt::Bitmap bitmap(width, height);
    const Size s = size();
    if (bitmap.isNull() || s.width <= 0 || s.height <= 0)
        return std::nullopt;
    bool drew = false;
    {
        // Pixels per point come from the width. When the height ratio differs, y is scaled again:
        // a 100x50-point rep rendered at 200x150 pixels gets x scale 2 and an extra y scale of 3/2
        // = 1.5.
        GraphicsContext context(bitmap, width / s.width, m_flipped);
        if (height / s.height != width / s.width)
            context.scaleBy(1, (height / s.height) / (width / s.width));
        GraphicsContext::CurrentScope scope(context);
        // The block ends the scope, then the context, before the bitmap is cached, so the previous
        // current context is back in place. A handler returning false leaves nothing cached.
        drew = m_handler(Rect { 0, 0, s.width, s.height });
    }
    if (!drew)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    remember(m_cache, { width, height }, bitmap);
    return bitmap;
}

std::shared_ptr<ImageRep> DrawingHandlerImageRep::copy() const
{
    // The copy gets its own copy of the handler and starts with an empty cache.
    return std::make_shared<DrawingHandlerImageRep>(size(), m_flipped, m_handler);
}

} // namespace platform
