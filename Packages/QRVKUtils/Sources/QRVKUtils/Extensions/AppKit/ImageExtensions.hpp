#pragma once

#include "Platform/Dispatch/DispatchQoS.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>

// Image operations of the kit: tinting, redrawing at a size, fitting, cropping, rotating, encoding,
// loading off the main thread, and the application icon. Unless said otherwise they return a new
// image and leave the receiver as it was. Drawing ones run on the calling thread.
namespace QRVKUtils {

// The application icon, looked up once.
const std::shared_ptr<platform::Image>& applicationImage();

// The picture at the image's own size, one pixel per point; nullptr when it cannot be made.
platform::CGImageRef cgImage(const platform::Image& image);
// An image of the bitmap's pixel size in points.
std::shared_ptr<platform::Image> nsImage(const platform::CGImageRef& image);
// RGBA, 8 bits per sample, 4 × width bytes per row; nullptr for impossible sizes.
std::shared_ptr<platform::BitmapImageRep> makeBitmapImageRep(int pixelsWide, int pixelsHigh);
std::optional<platform::Data> pngRepresentation(const platform::Image& image);
std::optional<platform::Data> jpegRepresentation(const platform::Image& image);

// The named image tinted in `tint`. The tint goes to a copy, so the shared named image stays as it
// was for everyone else; nullptr when no image has that name.
std::shared_ptr<platform::Image> imageTemplateNamed(const std::string& name, const platform::Color& tint);
// Paints every pixel in the colour, keeping its alpha; clears the template flag. Changes the image.
void tint(platform::Image& image, const platform::Color& color);
// A tinted copy.
std::shared_ptr<platform::Image> tinted(const platform::Image& image, const platform::Color& color);
// An image of the size filled with the colour.
std::shared_ptr<platform::Image> imageWithColor(const platform::Color& color, platform::Size size);
// An image of the receiver's size drawn lazily: the receiver, then the text in `rect` measured from
// the top-left corner. It keeps the receiver and its arguments alive.
std::shared_ptr<platform::Image> drawString(const std::shared_ptr<platform::Image>& image, const std::string& string,
    const platform::Rect& rect, const platform::Color& color, platform::TextAlignment alignment,
    const std::shared_ptr<platform::Font>& font);

// The best representation for the size drawn into a new image of that size; nullptr without one.
std::shared_ptr<platform::Image> copy(const platform::Image& image, platform::Size size);
// Copy at the aspect-fill size for `target` (each side floored).
std::shared_ptr<platform::Image> resizeWhileMaintainingAspectRatio(const platform::Image& image, platform::Size target);
// Aspect-fill resize, then the centre part of `size`.
std::shared_ptr<platform::Image> crop(const platform::Image& image, platform::Size size);
// Rotated by degrees (counter-clockwise) on a canvas that holds the whole picture.
std::shared_ptr<platform::Image> rotate(const platform::Image& image, double degrees);
// scaled(to:) at max(size × factor, 16) per side.
std::shared_ptr<platform::Image> scaled(const platform::Image& image, double factor);
// Redrawn at `size` with high-quality interpolation; nullptr when both sides are 0.
std::shared_ptr<platform::Image> scaled(const platform::Image& image, platform::Size size);

// Writes the image encoded as `filetype`; throws the write's own error, or "Failed writing image to
// <path>" when no data can be made.
void exportImage(
    const platform::Image& image, const std::filesystem::path& url, platform::BitmapImageFileType filetype);
// Loads the image on a concurrent queue of the quality of service, then calls `completion` once on the
// main queue (nullptr for a file that is not an image). A load not started when the program finishes
// is dropped, as the main queue would not run its completion.
void contentsOf(const std::filesystem::path& url, platform::QoSClass qos,
    std::function<void(std::shared_ptr<platform::Image>)> completion);

// The same for a URL: a file URL is read as above; an http or https URL is fetched through the
// platform's network access and decoded on such a queue. nullptr, on the main queue, for any other
// scheme, a failed fetch or data that is not an image. From any thread; the completion runs once,
// always after the call has returned.
void contentsOf(
    const platform::Url& url, platform::QoSClass qos, std::function<void(std::shared_ptr<platform::Image>)> completion);

// The task form: loads the picture on a global queue of the priority's quality of service and
// fulfils the future there; nullptr for a file that is not an image. The caller waits on the future.
std::future<platform::CGImageRef> contentsOf(const std::filesystem::path& url, platform::QoSClass priority);

} // namespace QRVKUtils
