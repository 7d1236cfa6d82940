/*
 * Keeps a process-wide registry of named images and builds images from sizes, drawing handlers,
 * files, encoded data and bitmaps. Each image holds a list of representations, and drawing, export
 * and focus locking all go through bestRepresentationForRect and bitmapForPixelSize to get a
 * bitmap at the pixel size they need. named looks an image up under the registry mutex, searches
 * the folders with the lock released, then registers what it found. lockFocus and unlockFocus must
 * be paired: lockFocus makes a bitmap-backed context current, and unlockFocus turns that bitmap
 * into the image's only representation.
 */
#include "Platform/Graphics/Image.hpp"

#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Graphics/SystemImage.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

namespace platform {

namespace {

    // The mutex guards both the name map and the search paths.
    struct Registry {
        std::mutex mutex;
        std::map<std::string, std::shared_ptr<Image>> images;
        std::vector<std::filesystem::path> searchPaths;
    };

    Registry& registry()
    {
        static Registry r;
        return r;
    }

    // Rounds a point length up to whole pixels and caps it at 16384. Non-finite or non-positive
    // input gives 0. The 1e-9 keeps floating-point noise from adding a pixel: 10.0000000001 gives
    // 10, while 10.5 gives 11.
    int pixels(double points)
    {
        if (!std::isfinite(points) || points <= 0)
            return 0;
        return static_cast<int>(std::min(std::ceil(points - 1e-9), 16384.0));
    }

    // Only the first 512 bytes (or fewer, for shorter data) are searched for "<svg".
    bool looksLikeSvg(const Data& data)
    {
        const std::string head(
            data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(data.size(), 512)));
        return head.find("<svg") != std::string::npos;
    }

    std::optional<Data> readFile(const std::filesystem::path& path)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        // Image files beyond this are refused rather than read into memory.
        if (error || size > 256u * 1024 * 1024)
            return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        Data data(size);
        // A short read leaves the stream failed, so a file that shrank after file_size gives
        // nullopt.
        in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
        if (!in)
            return std::nullopt;
        return data;
    }

    // The application icon when the application brings none: a rounded tile, drawn at any size.
    std::shared_ptr<Image> defaultApplicationIcon()
    {
        // The handler reads the context from current(), which DrawingHandlerImageRep sets while
        // the handler runs. Returning true lets that representation cache the render.
        return Image::withSize({ 128, 128 }, false, [](const Rect& r) {
            auto* context = GraphicsContext::current();
            context->setFillColor(Color::sRGB(0.16, 0.17, 0.19));
            context->fillPath(Path::roundedRect(r.insetBy(8, 8), 24));
            context->setFillColor(Color::sRGB(0.35, 0.62, 1.0));
            context->fillPath(Path::ellipse(r.insetBy(36, 36)));
            return true;
        });
    }

} // namespace

std::shared_ptr<Image> Image::withSize(Size size)
{
    return std::make_shared<Image>(size);
}

std::shared_ptr<Image> Image::withSize(Size size, bool flipped, DrawingHandlerImageRep::Handler handler)
{
    auto image = std::make_shared<Image>(size);
    image->addRepresentation(std::make_shared<DrawingHandlerImageRep>(size, flipped, std::move(handler)));
    return image;
}

std::shared_ptr<Image> Image::contentsOfFile(const std::filesystem::path& path)
{
    auto data = readFile(path);
    return data ? withData(*data) : nullptr;
}

std::shared_ptr<Image> Image::withData(const Data& data)
{
    std::shared_ptr<ImageRep> rep;
    if (looksLikeSvg(data))
        rep = SvgImageRep::fromData(data);
    else
        rep = BitmapImageRep::fromData(data);
    if (!rep)
        return nullptr;
    // No size is fixed here, so size() reports the size of this single representation.
    auto image = std::make_shared<Image>();
    image->addRepresentation(std::move(rep));
    return image;
}

std::shared_ptr<Image> Image::withCGImage(const CGImageRef& cgImage, Size size)
{
    if (!cgImage || cgImage->bitmap().isNull())
        return nullptr;
    // Only a size that is zero in both dimensions is replaced by the pixel size; a size with one
    // zero dimension is kept as given.
    if (size.width == 0 && size.height == 0)
        size = { double(cgImage->width()), double(cgImage->height()) };
    auto image = std::make_shared<Image>(size);
    image->addRepresentation(BitmapImageRep::fromBitmap(cgImage->bitmap(), size));
    return image;
}

std::shared_ptr<Image> Image::named(const std::string& name)
{
    if (name.empty())
        return nullptr;
    std::vector<std::filesystem::path> paths;
    {
        std::lock_guard lock(registry().mutex);
        if (auto it = registry().images.find(name); it != registry().images.end())
            return it->second;
        // The paths are copied so that the file reads below run without holding the lock.
        paths = registry().searchPaths;
    }
    paths.insert(paths.begin(), Bundle::main()->resourcePath());
    // A name is a file name, never a path: anything that could leave the folders is refused.
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return nullptr;
    std::shared_ptr<Image> found;
    // Folders are tried in order with the bundle resources first, and within a folder the bare
    // name comes before the extensions, so the first readable match wins.
    for (const auto& folder : paths) {
        for (const char* extension : { "", ".svg", ".png", ".tiff", ".jpg" }) {
            const auto candidate = folder / (name + extension);
            std::error_code error;
            if (!std::filesystem::is_regular_file(candidate, error))
                continue;
            found = contentsOfFile(candidate);
            if (found)
                break;
        }
        if (found)
            break;
    }
    if (!found && name == applicationIconName)
        found = defaultApplicationIcon();
    if (!found)
        found = systemImage(name);
    if (!found)
        return nullptr;
    std::lock_guard lock(registry().mutex);
    // Another thread may have registered the name meanwhile; the first one stays.
    auto [it, inserted] = registry().images.emplace(name, found);
    // m_name is set only on the image that actually got registered; an image that lost the race is
    // dropped.
    if (inserted)
        found->m_name = name;
    return it->second;
}

void Image::setNamedImageSearchPaths(std::vector<std::filesystem::path> paths)
{
    std::lock_guard lock(registry().mutex);
    registry().searchPaths = std::move(paths);
}

// The image must already be owned by a shared_ptr, because shared_from_this needs one. A name held
// by a different image is refused. The image's old name is released before the new one is stored,
// and assigning the image's own current name re-registers it.
bool Image::setName(const std::string& name)
{
    std::lock_guard lock(registry().mutex);
    auto& images = registry().images;
    if (!name.empty()) {
        if (auto it = images.find(name); it != images.end() && it->second.get() != this)
            return false;
    }
    if (!m_name.empty())
        images.erase(m_name);
    m_name = name;
    if (!name.empty())
        images[name] = shared_from_this();
    return true;
}

Size Image::size() const
{
    // A fixed size wins; otherwise the first representation decides, and with neither the
    // default-constructed m_size is returned.
    if (m_sizeSet || m_representations.empty())
        return m_size;
    return m_representations.front()->size();
}

void Image::addRepresentation(std::shared_ptr<ImageRep> rep)
{
    if (rep)
        m_representations.push_back(std::move(rep));
}

void Image::removeRepresentation(const std::shared_ptr<ImageRep>& rep)
{
    // Removes every entry that holds the same pointer; equal contents in a different object do not
    // count.
    std::erase(m_representations, rep);
}

std::shared_ptr<ImageRep> Image::bestRepresentationForRect(const Rect& rect, double scale) const
{
    if (m_representations.empty())
        return nullptr;
    for (const auto& rep : m_representations)
        if (rep->isResolutionIndependent())
            return rep;
    // Only widths are compared. With bitmaps 64, 128 and 256 pixels wide, a 50-point rect at scale
    // 2 wants 100 and gets 128, while wanting 300 falls through to the 256. On ties the earliest
    // representation is kept.
    const double wanted = rect.width() * scale;
    std::shared_ptr<ImageRep> best;
    for (const auto& rep : m_representations) {
        if (rep->pixelsWide() >= wanted && (!best || rep->pixelsWide() < best->pixelsWide()))
            best = rep;
    }
    if (best)
        return best;
    for (const auto& rep : m_representations)
        if (!best || rep->pixelsWide() > best->pixelsWide())
            best = rep;
    return best;
}

std::optional<qt::Bitmap> Image::bitmapForPixelSize(int width, int height) const
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // A pixel-sized rect at scale 1 makes the wanted width equal to `width`.
    auto rep = bestRepresentationForRect({ 0, 0, double(width), double(height) });
    if (!rep)
        return std::nullopt;
    return rep->bitmapForPixelSize(width, height);
}

void Image::drawInRect(const Rect& rect) const
{
    drawInRect(rect, {}, CompositingOperation::sourceOver, 1, true);
}

bool Image::drawInRect(
    const Rect& rect, const Rect& fromRect, CompositingOperation operation, double fraction, bool respectFlipped) const
{
    auto* context = GraphicsContext::current();
    const Size s = size();
    if (!context || s.isEmpty() || rect.isEmpty())
        return false;
    const Rect from = fromRect.isEmpty() ? Rect { 0, 0, s.width, s.height } : fromRect.standardized();
    const double scale = context->scaleFactor();
    // The pixel size asks for as many image pixels as `rect` covers on the device. For a 100x50
    // image drawn whole into a 200x100 rect at scale 2, this is 400x200.
    const int pw = pixels(s.width * scale * rect.width() / from.width());
    const int ph = pixels(s.height * scale * rect.height() / from.height());
    auto bitmap = bitmapForPixelSize(std::max(pw, 1), std::max(ph, 1));
    if (!bitmap)
        return false;
    // The ratios come from the bitmap actually returned, so the source rect matches it even if the
    // representation did not return the size asked for.
    const double sx = bitmap->width() / s.width;
    const double sy = bitmap->height() / s.height;
    // `from` is y-up while bitmap rows run top-down, so the top row is s.height - maxY. For a
    // 50-point-high image and `from` spanning y 10 to 30, the source starts at row 20*sy.
    const qt::RectF source { from.minX() * sx, (s.height - from.maxY()) * sy, from.width() * sx, from.height() * sy };
    // The save and restore keep the operation and the reduced alpha from leaking into later
    // drawing. The fraction multiplies any alpha already set rather than replacing it.
    context->saveGraphicsState();
    context->setCompositingOperation(operation);
    context->setAlpha(context->alpha() * std::clamp(fraction, 0.0, 1.0));
    context->drawBitmap(*bitmap, rect, source, respectFlipped);
    context->restoreGraphicsState();
    return true;
}

void Image::lockFocus()
{
    // A second lockFocus without an unlockFocus does nothing.
    if (m_focusContext)
        return;
    const Size s = size();
    m_focusScale = GraphicsContext::defaultBackingScaleFactor();
    m_focusBitmap = std::make_unique<qt::Bitmap>(
        std::max(pixels(s.width * m_focusScale), 1), std::max(pixels(s.height * m_focusScale), 1));
    m_focusContext = std::make_unique<GraphicsContext>(*m_focusBitmap, m_focusScale, false);
    // The scope must be set before the redraw below, so that drawInRect finds the focus context as
    // current.
    m_focusScope = std::make_unique<GraphicsContext::CurrentScope>(*m_focusContext);
    // Drawing continues on top of the picture the image already shows.
    if (!m_representations.empty() && !s.isEmpty())
        drawInRect({ 0, 0, s.width, s.height });
}

void Image::unlockFocus()
{
    if (!m_focusContext)
        return;
    // The scope is released first so the previous context is current again before the context it
    // refers to is destroyed.
    m_focusScope.reset();
    m_focusContext.reset();
    // The size is read before the representations are cleared, since without a fixed size it comes
    // from them. It is then fixed so the new bitmap keeps the same point size.
    const Size s = size();
    m_representations.clear();
    m_representations.push_back(BitmapImageRep::fromBitmap(std::move(*m_focusBitmap), s));
    m_focusBitmap.reset();
    m_size = s;
    m_sizeSet = true;
}

std::optional<Data> Image::TIFFRepresentation() const
{
    const Size s = size();
    auto rep = bestRepresentationForRect({ 0, 0, s.width, s.height });
    if (!rep)
        return std::nullopt;
    // A representation that reports no pixel width or height is rendered at the point size rounded
    // up.
    const int w = rep->pixelsWide() > 0 ? rep->pixelsWide() : pixels(s.width);
    const int h = rep->pixelsHigh() > 0 ? rep->pixelsHigh() : pixels(s.height);
    auto bitmap = rep->bitmapForPixelSize(w, h);
    if (!bitmap)
        return std::nullopt;
    return bitmap->encode(qt::Bitmap::FileFormat::tiff);
}

CGImageRef Image::CGImageForProposedRect(const std::optional<Rect>& proposedRect) const
{
    const Size s = size();
    const Rect r = proposedRect.value_or(Rect { 0, 0, s.width, s.height });
    // One pixel per point. A zero-area rect gives 0 pixels, which bitmapForPixelSize refuses, so
    // nullptr is returned.
    auto bitmap = bitmapForPixelSize(pixels(r.width()), pixels(r.height()));
    if (!bitmap)
        return nullptr;
    return std::make_shared<const CGImage>(std::move(*bitmap));
}

std::shared_ptr<Image> Image::copy() const
{
    // The name is not carried over, so the copy stays out of the registry. Each representation is
    // copied through its own copy().
    auto image = std::make_shared<Image>();
    image->m_size = m_size;
    image->m_sizeSet = m_sizeSet;
    image->m_template = m_template;
    for (const auto& rep : m_representations)
        image->m_representations.push_back(rep->copy());
    return image;
}

} // namespace platform
