#pragma once

// The Qt image inside a Bitmap.
#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <QImage>

namespace platform::qt {

struct Bitmap::Impl {
    QImage image;
};

// Dots per metre of 72 dpi: a point is a pixel at scale 1, also for fonts.
inline constexpr int dotsPerMeter72 = 2835;

inline QImage makeImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeter72);
    image.setDotsPerMeterY(dotsPerMeter72);
    image.fill(Qt::transparent);
    return image;
}

inline QColor toQColor(const Rgba& c)
{
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
        static_cast<float>(c.alpha));
}

} // namespace platform::qt
