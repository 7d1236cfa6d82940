/*
 * Draws, resizes, crops, rotates, tints, encodes and loads images. Most drawing follows one
 * pattern: make a blank image, lock focus on it, draw through the current graphics context, then
 * unlock. Resizing and cropping go through drawRep, which renders a chosen representation at the
 * context's pixel density. Loading comes in two forms. The callback forms decode on a concurrent
 * queue and hop back to the main queue to deliver the result. The future form decodes on a global
 * queue and fulfils the promise there.
 */
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

#include "Platform/AppKit/NetworkData.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Graphics/BezierPath.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace QRVKUtils {

using namespace platform;

namespace {

    // Draws `rep` into `rect` of the current context at the context's pixel density.
    bool drawRep(const ImageRep& rep, const Rect& rect, const Rect* fromRect = nullptr)
    {
        // Without a current context there is nothing to draw into, so the caller's image stays
        // blank and it returns nullptr.
        auto* context = GraphicsContext::current();
        if (!context || rect.isEmpty())
            return false;
        const Size s = rep.size();
        const double scale = context->scaleFactor();
        const Rect from = fromRect ? *fromRect : Rect { 0, 0, s.width, s.height };
        if (from.isEmpty() || s.isEmpty())
            return false;
        // The whole representation is rendered large enough that the `from` part covers `rect` at
        // device pixels. For example, a 100-point-wide rep with `from` 50 wide, `rect` 50 wide and
        // scale 2 gives pw = ceil(100 × 2 × 50 / 50) = 200, so the 50-point slice becomes 100
        // pixels. The max with 1 keeps a tiny target from asking for a zero-pixel bitmap.
        const int pw = std::max(1, static_cast<int>(std::ceil(s.width * scale * rect.width() / from.width())));
        const int ph = std::max(1, static_cast<int>(std::ceil(s.height * scale * rect.height() / from.height())));
        auto bitmap = rep.bitmapForPixelSize(pw, ph);
        if (!bitmap)
            return false;
        // The source rectangle is converted to bitmap pixels with its y flipped from the image's
        // bottom-left origin to the bitmap's top-left. For example, from.maxY 15 in a rep 50 high
        // starts (50 − 15) × sy rows down.
        const double sx = pw / s.width, sy = ph / s.height;
        context->drawBitmap(*bitmap, rect,
            qt::RectF { from.minX() * sx, (s.height - from.maxY()) * sy, from.width() * sx, from.height() * sy },
            false);
        return true;
    }

} // namespace

const std::shared_ptr<Image>& applicationImage()
{
    static const std::shared_ptr<Image> image = Image::named(Image::applicationIconName);
    return image;
}

CGImageRef cgImage(const Image& image)
{
    const Size s = image.size();
    // The proposed rectangle is the image's own size, so the platform picks a representation for
    // one point per pixel.
    return image.CGImageForProposedRect(Rect { 0, 0, s.width, s.height });
}

std::shared_ptr<Image> nsImage(const CGImageRef& image)
{
    if (!image)
        return nullptr;
    // The point size is taken straight from the pixel dimensions.
    return Image::withCGImage(image, { double(image->width()), double(image->height()) });
}

std::shared_ptr<BitmapImageRep> makeBitmapImageRep(int pixelsWide, int pixelsHigh)
{
    return BitmapImageRep::make(pixelsWide, pixelsHigh);
}

namespace {

    std::optional<Data> encoded(const Image& image, BitmapImageFileType type, std::optional<double> factor)
    {
        // Every encoding goes through a TIFF round trip to get a bitmap representation. Any step
        // that yields nothing makes the result nullopt.
        const auto tiff = image.TIFFRepresentation();
        if (!tiff)
            return std::nullopt;
        const auto rep = BitmapImageRep::fromData(*tiff);
        if (!rep)
            return std::nullopt;
        return rep->representationUsingType(type, factor);
    }

} // namespace

std::optional<Data> pngRepresentation(const Image& image)
{
    return encoded(image, BitmapImageFileType::png, std::nullopt);
}

std::optional<Data> jpegRepresentation(const Image& image)
{
    return encoded(image, BitmapImageFileType::jpeg, std::nullopt);
}

std::shared_ptr<Image> imageTemplateNamed(const std::string& name, const Color& color)
{
    auto shared = Image::named(name);
    if (!shared)
        return nullptr;
    // Tinting the shared image in place would recolour it for every other user of the name.
    return tinted(*shared, color);
}

void tint(Image& image, const Color& color)
{
    const Size s = image.size();
    image.lockFocus();
    if (auto* context = GraphicsContext::current()) {
        context->setFillColor(color);
        // Source-atop paints only where the image already has coverage, so transparent pixels stay
        // transparent and opaque ones take the colour.
        context->setCompositingOperation(CompositingOperation::sourceAtop);
        context->fillRect({ 0, 0, s.width, s.height });
    }
    image.unlockFocus();
    // Cleared even when no context was available, in which case only the flag changes.
    image.setTemplate(false);
}

std::shared_ptr<Image> tinted(const Image& image, const Color& color)
{
    auto result = image.copy();
    tint(*result, color);
    return result;
}

std::shared_ptr<Image> imageWithColor(const Color& color, Size size)
{
    auto image = Image::withSize(size);
    image->lockFocus();
    if (auto* context = GraphicsContext::current()) {
        context->setFillColor(color);
        context->fillRect({ 0, 0, size.width, size.height });
    }
    image->unlockFocus();
    return image;
}

std::shared_ptr<Image> drawString(const std::shared_ptr<Image>& image, const std::string& string, const Rect& rect,
    const Color& color, TextAlignment alignment, const std::shared_ptr<Font>& font)
{
    // The capture is by value, so the shared image, font and text stay alive for as long as the
    // returned image can redraw. The handler reports success on every draw.
    return Image::withSize(image->size(), true, [=](const Rect& destination) {
        image->drawInRect(destination);
        TextAttributes attributes;
        attributes.font = font;
        attributes.foregroundColor = color;
        attributes.alignment = alignment;
        drawInRect(string, rect, attributes);
        return true;
    });
}

std::shared_ptr<Image> copy(const Image& image, Size size)
{
    // The representation is chosen for the target size, not the source size. For the resulting
    // image to be non-null, drawRep must succeed, which needs a current context and non-empty
    // sizes.
    auto rep = image.bestRepresentationForRect({ 0, 0, size.width, size.height });
    if (!rep)
        return nullptr;
    auto result = Image::withSize(size);
    result->lockFocus();
    const bool drew = drawRep(*rep, { 0, 0, size.width, size.height });
    result->unlockFocus();
    return drew ? result : nullptr;
}

std::shared_ptr<Image> resizeWhileMaintainingAspectRatio(const Image& image, Size target)
{
    const Size s = image.size();
    // Aspect-fill: the larger ratio makes both sides cover the target. For example, 200×100 into
    // 50×50 gives max(0.25, 0.5) = 0.5, so the copy is 100×50.
    const double ratio = std::max(target.width / s.width, target.height / s.height);
    return copy(image, { std::floor(ratio * s.width), std::floor(ratio * s.height) });
}

std::shared_ptr<Image> crop(const Image& image, Size size)
{
    auto resized = resizeWhileMaintainingAspectRatio(image, size);
    if (!resized)
        return nullptr;
    const Size r = resized->size();
    // The crop window is centred in the resized image. Continuing the 100×50 example with a 50×50
    // size, x = floor(25) = 25 and y = 0, so from = (25, 0, 50, 50).
    const double x = std::floor((r.width - size.width) * 0.5);
    const double y = std::floor((r.height - size.height) * 0.5);
    const Rect from { x, y, size.width, size.height };
    auto rep = resized->bestRepresentationForRect(from);
    if (!rep)
        return nullptr;
    auto result = Image::withSize(size);
    result->lockFocus();
    if (auto* context = GraphicsContext::current())
        context->setCompositingOperation(CompositingOperation::copy);
    const bool drew = drawRep(*rep, { 0, 0, size.width, size.height }, &from);
    result->unlockFocus();
    return drew ? result : nullptr;
}

std::shared_ptr<Image> rotate(const Image& image, double degrees)
{
    const Size s = image.size();
    BezierPath outline = BezierPath::rect({ 0, 0, s.width, s.height });
    outline.transformUsingAffineTransform(AffineTransform::rotationByDegrees(degrees));
    // The canvas is the bounding box of the rotated outline. A 100×50 image turned 90° needs a
    // 50×100 canvas.
    const Size canvas = outline.bounds().size;
    auto result = Image::withSize(canvas);
    // The origin that centres the unrotated image on the canvas. For 100×50 on 50×100, that is
    // (−25, 25), with its centre at (25, 50), the canvas centre.
    const double x = canvas.width / 2 - s.width / 2;
    const double y = canvas.height / 2 - s.height / 2;
    AffineTransform transform;
    // Translate, rotate, translate back: the rotation pivots on the canvas centre, where the image
    // was placed.
    transform.translateBy(canvas.width * 0.5, canvas.height * 0.5);
    transform.rotateByDegrees(degrees);
    transform.translateBy(canvas.width * -0.5, canvas.height * -0.5);
    result->lockFocus();
    if (auto* context = GraphicsContext::current()) {
        context->concat(transform);
        image.drawInRect({ x, y, s.width, s.height }, {}, CompositingOperation::copy, 1.0);
    }
    result->unlockFocus();
    return result;
}

std::shared_ptr<Image> scaled(const Image& image, double factor)
{
    const Size s = image.size();
    // Each side has a floor of 16 points. A 10×10 image at factor 0.5 comes out 16×16, not 5×5.
    return scaled(image, Size { std::max(s.width * factor, 16.0), std::max(s.height * factor, 16.0) });
}

std::shared_ptr<Image> scaled(const Image& image, Size size)
{
    if (size.width == 0 && size.height == 0)
        return nullptr;
    auto result = Image::withSize(size);
    result->lockFocus();
    if (auto* context = GraphicsContext::current()) {
        context->setImageInterpolation(ImageInterpolation::high);
        image.drawInRect({ 0, 0, size.width, size.height }, {}, CompositingOperation::copy, 1.0);
    }
    result->unlockFocus();
    // Interpolation is reset on whatever context is current after unlocking, which is the
    // caller's, if any.
    if (auto* outer = GraphicsContext::current())
        outer->setImageInterpolation(ImageInterpolation::default_);
    return result;
}

void exportImage(const Image& image, const std::filesystem::path& url, BitmapImageFileType filetype)
{
    std::optional<Data> data;
    if (const auto tiff = image.TIFFRepresentation())
        if (const auto rep = BitmapImageRep::fromData(*tiff))
            data = rep->representationUsingType(filetype, 1.0);
    if (!data)
        throw QRVKUtils::makeError("Failed writing image to " + url.string());
    std::FILE* file = std::fopen(url.c_str(), "wb");
    if (!file)
        throw Error::posix(errno, url.string());
    const bool written = std::fwrite(data->data(), 1, data->size(), file) == data->size();
    // errno is saved before fclose, which can overwrite it. A failed write reports the write's
    // error; a write that succeeded but a close that failed reports the close's error.
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written)
        throw Error::posix(written ? errno : writeError, url.string());
}

namespace {

    // Where a picture for a view is read and decoded. Its result goes to the main queue, which runs
    // nothing once the program finishes: a decode not started by then is dropped, not waited for.
    std::shared_ptr<DispatchQueue> pictureQueue(QoSClass qos)
    {
        // Each call makes a queue with the same label, attributes and quality of service.
        return DispatchQueue::make("com.quorvane.QRVKUtils.picture", DispatchQoS { qos, 0 },
            DispatchQueue::Attributes::concurrent, nullptr, ShutdownBehavior::skipOnShutdown);
    }

} // namespace

void contentsOf(const std::filesystem::path& url, QoSClass qos, std::function<void(std::shared_ptr<Image>)> completion)
{
    pictureQueue(qos)->async([url, completion = std::move(completion)]() mutable {
        auto image = Image::contentsOfFile(url);
        DispatchQueue::main()->async([image, completion = std::move(completion)] { completion(image); });
    });
}

void contentsOf(const Url& url, QoSClass qos, std::function<void(std::shared_ptr<Image>)> completion)
{
    if (url.isFileURL()) {
        contentsOf(std::filesystem::path(url.path()), qos, std::move(completion));
        return;
    }
    std::string scheme = url.scheme().value_or("");
    // The scheme is lowercased, so "HTTPS" and "Http" are accepted as well.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") {
        // Unsupported schemes still answer through the main queue, so the completion never runs
        // inside this call.
        DispatchQueue::main()->async([completion = std::move(completion)] { completion(nullptr); });
        return;
    }
    // The network is reached from the main thread only, and a URL it refuses is answered at once:
    // going through the main queue first makes every answer come later, on the main thread.
    DispatchQueue::main()->async([url, qos, completion = std::move(completion)]() mutable {
        loadNetworkData(url, [qos, completion = std::move(completion)](std::optional<Data> data) mutable {
            if (!data) {
                completion(nullptr);
                return;
            }
            // The fetched bytes are moved into the decode task, so they are not copied a second
            // time.
            pictureQueue(qos)->async([data = std::move(*data), completion = std::move(completion)]() mutable {
                auto image = Image::withData(data);
                DispatchQueue::main()->async([image, completion = std::move(completion)] { completion(image); });
            });
        });
    });
}

std::future<CGImageRef> contentsOf(const std::filesystem::path& url, QoSClass priority)
{
    // The promise is held through a shared pointer so the task lambda stays copyable while one
    // promise is fulfilled once. cgImage runs on the global queue's thread.
    auto promise = std::make_shared<std::promise<CGImageRef>>();
    auto future = promise->get_future();
    DispatchQueue::global(priority)->async([url, promise] {
        auto image = Image::contentsOfFile(url);
        promise->set_value(image ? cgImage(*image) : nullptr);
    });
    return future;
}

} // namespace QRVKUtils
