#pragma once

#include "Platform/Foundation/UTType.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Graphics/CGImage.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Path.hpp"

#include <optional>
#include <string>

namespace QRVKUtils {

// Turns off every kind of smoothing of the context (antialiasing; the platform's font smoothing
// and subpixel settings have no counterpart here).
void disableAntiAliasing(platform::GraphicsContext& context);

// A rounded rectangle, or the plain rectangle (and an error entry) when twice the radius is not
// smaller than both the width and the height.
platform::Path createRoundRect(const platform::Rect& rect, double cornerRadius);

// The path filled (non-zero winding) and, with a stroke colour, outlined into a new image of the
// size truncated to whole pixels; the path's coordinates are pixels from the lower left. Throws the
// system's error when the bitmap cannot be made.
platform::CGImageRef toCGImage(const platform::Path& path, platform::Size size, const platform::Color& fillColor,
    const std::optional<platform::Color>& strokeColor);

// The largest square inside the rectangle, centred along its longer side.
platform::Rect largestCenteredSquare(const platform::Rect& rect);
// A size whose width and height are both `side`.
inline platform::Size squareSize(double side)
{
    return { side, side };
}

// The formats an image is exported in, with their raw values.
enum class ExportType { png, jpeg, heif, tiff };
std::string rawValue(ExportType type);
// Exactly "png", "jpeg", "heif" and "tiff" (case-sensitive); nothing otherwise.
std::optional<ExportType> exportTypeFromRawValue(const std::string& raw);
platform::UTType utType(ExportType type);

// Writes the image to a file URL in the format. Throws the system's error for an image that
// cannot be written and the platform's error when the write fails (HEIF without libheif too).
void exportImage(const platform::CGImage& image, ExportType type, const platform::Url& url);

// A copy drawn at the size truncated to whole pixels; nothing for a size that is not a positive
// finite number of pixels within the bitmap limit.
std::optional<platform::CGImageRef> scaled(const platform::CGImage& image, platform::Size size);

} // namespace QRVKUtils
