/*
 * Wraps a Qt image as the Bitmap value type: decoding, encoding, pixel access and derived copies.
 * Every image that enters through decoding passes fromImage, which converts it to premultiplied
 * ARGB32 at 72 dpi, the same form makeImage gives new bitmaps. sizeAllowed guards every size a
 * caller asks for, and read also guards the size a file declares. Decoding and encoding first call
 * ensureGuiApplication, which creates the application object on the main thread when none exists.
 */
#include "Platform/Qt/Graphics/Bitmap.hpp"

#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"
#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace platform::qt {

namespace {

    bool sizeAllowed(int width, int height)
    {
        // The product is taken in 64 bits so that large sides cannot overflow int; 16384 by 16384
        // passes, 16385 by 16384 is refused.
        return width > 0 && height > 0 && std::int64_t(width) * height <= maximumBitmapPixels;
    }

    std::optional<Bitmap> fromImage(QImage image)
    {
        if (image.isNull())
            return std::nullopt;
        Bitmap bitmap;
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(dotsPerMeter72);
        image.setDotsPerMeterY(dotsPerMeter72);
        bitmap.impl().image = std::move(image);
        return bitmap;
    }

    std::optional<Bitmap> read(QImageReader& reader)
    {
        // A declared size beyond the limit is refused before any pixel is decoded.
        const QSize size = reader.size();
        // A reader that cannot tell the size beforehand gives an invalid size, and decoding then
        // goes ahead unchecked.
        if (size.isValid() && !sizeAllowed(size.width(), size.height()))
            return std::nullopt;
        return fromImage(reader.read());
    }

} // namespace

Bitmap::Bitmap()
    : m_impl(std::make_unique<Impl>())
{
}

Bitmap::Bitmap(int width, int height)
    : m_impl(std::make_unique<Impl>())
{
    // A refused size leaves the Impl with a null image, so isNull reports true.
    if (sizeAllowed(width, height))
        m_impl->image = makeImage(width, height);
}

Bitmap::Bitmap(const Bitmap& other)
    : m_impl(std::make_unique<Impl>(*other.m_impl))
{
}
// The source gets a fresh empty Impl in return, so a moved-from bitmap is null yet impl() still
// has an object to dereference.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : m_impl(std::make_unique<Impl>())
{
    std::swap(m_impl, other.m_impl);
}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (this != &other)
        m_impl = std::make_unique<Impl>(*other.m_impl);
    return *this;
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    // The source takes this bitmap's old image rather than becoming null.
    std::swap(m_impl, other.m_impl);
    return *this;
}

Bitmap::~Bitmap() = default;

std::optional<Bitmap> Bitmap::decode(std::span<const std::uint8_t> data)
{
    ensureGuiApplication();
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader);
}

std::optional<Bitmap> Bitmap::fromFile(const std::filesystem::path& path)
{
    ensureGuiApplication();
    QImageReader reader(QString::fromStdString(path.string()));
    return read(reader);
}

std::optional<std::vector<std::uint8_t>> Bitmap::encode(FileFormat format, double quality) const
{
    if (isNull())
        return std::nullopt;
    ensureGuiApplication();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Any format other than png or jpeg is written as TIFF.
    const char* name = format == FileFormat::png ? "png" : format == FileFormat::jpeg ? "jpeg" : "tiff";
    QImageWriter writer(&buffer, name);
    if (quality >= 0)
        writer.setQuality(static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100));
    // JPEG has no alpha: pixels are composited on black, as the premultiplied values already are.
    QImage image = m_impl->image;
    if (format == FileFormat::jpeg)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(image))
        return std::nullopt;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool Bitmap::isNull() const
{
    return !m_impl || m_impl->image.isNull();
}
int Bitmap::width() const
{
    return isNull() ? 0 : m_impl->image.width();
}
int Bitmap::height() const
{
    return isNull() ? 0 : m_impl->image.height();
}
int Bitmap::bytesPerRow() const
{
    return isNull() ? 0 : static_cast<int>(m_impl->image.bytesPerLine());
}

std::uint32_t Bitmap::pixel(int x, int y) const
{
    if (isNull() || x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    // Rows may be padded, so each row is found through its scan line; a native 32-bit ARGB word
    // reads as 0xAARRGGBB.
    return reinterpret_cast<const std::uint32_t*>(m_impl->image.constScanLine(y))[x];
}

Rgba Bitmap::colorAt(int x, int y) const
{
    const std::uint32_t p = pixel(x, y);
    const double a = (p >> 24) / 255.0;
    // A fully transparent pixel returns the default colour instead of dividing by zero.
    if (a == 0)
        return {};
    // Each channel is divided by alpha to undo premultiplication; for 0x80400000, red is 64/255
    // divided by 128/255, about 0.5. Rounding can push a channel past 1, and min caps it.
    auto channel = [&](int shift) { return std::min(1.0, ((p >> shift) & 0xff) / 255.0 / a); };
    return { channel(16), channel(8), channel(0), a };
}

const std::uint8_t* Bitmap::bits() const
{
    return isNull() ? nullptr : m_impl->image.constBits();
}
std::uint8_t* Bitmap::mutableBits()
{
    return isNull() ? nullptr : m_impl->image.bits();
}

void Bitmap::fill(const Rgba& color)
{
    if (!isNull())
        m_impl->image.fill(toQColor(color));
}

Bitmap Bitmap::scaled(int width, int height, bool smooth) const
{
    Bitmap result;
    if (isNull() || !sizeAllowed(width, height))
        return result;
    // Width and height are taken exactly, so the aspect ratio may change.
    result.m_impl->image = m_impl->image.scaled(
        width, height, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    return result;
}

Bitmap Bitmap::copy(int x, int y, int width, int height) const
{
    Bitmap result;
    if (isNull() || !sizeAllowed(width, height))
        return result;
    result.m_impl->image = m_impl->image.copy(x, y, width, height);
    // The copy gets the 72 dpi resolution set again, as fromImage and makeImage set it.
    result.m_impl->image.setDotsPerMeterX(dotsPerMeter72);
    result.m_impl->image.setDotsPerMeterY(dotsPerMeter72);
    return result;
}

Bitmap Bitmap::flippedVertically() const
{
    Bitmap result;
    if (!isNull())
        result.m_impl->image = m_impl->image.mirrored(false, true);
    return result;
}

} // namespace platform::qt
