#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <memory>

namespace platform {

// An immutable pixel image: 8 bits per component, 32 bits per pixel, premultiplied alpha first
// (ARGB), sRGB. Shared by pointer (CGImageRef).
class CGImage {
public:
    explicit CGImage(qt::Bitmap bitmap)
        : m_bitmap(std::move(bitmap))
    {
    }

    int width() const { return m_bitmap.width(); }
    int height() const { return m_bitmap.height(); }
    int bitsPerComponent() const { return 8; }
    int bitsPerPixel() const { return 32; }
    int bytesPerRow() const { return m_bitmap.bytesPerRow(); }
    const qt::Bitmap& bitmap() const { return m_bitmap; }

private:
    qt::Bitmap m_bitmap;
};

using CGImageRef = std::shared_ptr<const CGImage>;

} // namespace platform
