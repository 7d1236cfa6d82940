#pragma once

#include "Platform/Graphics/CGImage.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The file formats an image is written in.
enum class ImageFileFormat { png, jpeg, heif, tiff };

// Whether this build can write the format (HEIF needs libheif).
bool canExportImage(ImageFileFormat format);

// Writes the image to a file in the format. Throws platform::Error (domain "ImageExport") when the
// image is empty, the format is not built in, encoding fails or the file cannot be written; a
// failed write leaves no partial file behind.
void exportImage(const CGImage& image, ImageFileFormat format, const std::filesystem::path& path);

// Draws the image at another pixel size (smooth scaling); nothing for an empty image or size.
std::optional<CGImageRef> scaledImage(const CGImage& image, int width, int height);

} // namespace platform
