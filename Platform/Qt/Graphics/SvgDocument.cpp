/*
 * Wraps Qt's SVG renderer behind a shared Impl. load parses bytes into a QSvgRenderer and gives
 * nothing when parsing fails or the document is invalid; fromFile reads a file and hands its bytes
 * to load. defaultSize and render then query and paint through the same renderer under the Impl's
 * mutex, which every copy of an SvgDocument shares.
 */
#include "Platform/Qt/Graphics/SvgDocument.hpp"

#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"
#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <mutex>

namespace platform::qt {

struct SvgDocument::Impl {
    // The renderer is not reentrant; images may be drawn from several threads.
    std::mutex mutex;
    QSvgRenderer renderer;
};

std::optional<SvgDocument> SvgDocument::load(std::span<const std::uint8_t> data)
{
    ensureGuiApplication();
    auto impl = std::make_shared<Impl>();
    // QByteArray copies the span's bytes, so the caller's buffer need not outlive the call.
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    if (!impl->renderer.load(bytes) || !impl->renderer.isValid())
        return std::nullopt;
    return SvgDocument(std::move(impl));
}

std::optional<SvgDocument> SvgDocument::fromFile(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    // SVG sources are small; a huge file is refused rather than parsed.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return load({ reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()) });
}

PointF SvgDocument::defaultSize() const
{
    std::lock_guard lock(m_impl->mutex);
    const QSizeF size = m_impl->renderer.defaultSize();
    // A document with no width and height gives an empty default size; the view box's width and
    // height are used instead, and they may be zero too.
    if (!size.isEmpty())
        return { size.width(), size.height() };
    const QRectF box = m_impl->renderer.viewBoxF();
    return { box.width(), box.height() };
}

Bitmap SvgDocument::render(int pixelWidth, int pixelHeight) const
{
    Bitmap bitmap(pixelWidth, pixelHeight);
    // A null bitmap is returned unpainted, before the lock is taken and without opening a QPainter
    // on it.
    if (bitmap.isNull())
        return bitmap;
    std::lock_guard lock(m_impl->mutex);
    QPainter painter(&bitmap.impl().image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_impl->renderer.render(&painter, QRectF(0, 0, pixelWidth, pixelHeight));
    return bitmap;
}

} // namespace platform::qt
