/*
 * Builds font faces through Qt's font database and answers metric and text-fitting questions from
 * a shared implementation that holds a QFont and its QFontMetricsF. Every factory first makes sure
 * a GUI application exists, then picks or registers a family, then passes the font through
 * makeImpl. makeImpl fixes the size, turns hinting off, turns kerning on and measures against a
 * one-pixel image. Copies of a FontFace share that implementation. Truncation results are cached
 * inside it behind a lock that all copies share.
 */
#include "Platform/Qt/Graphics/FontFace.hpp"

#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"
#include "Platform/Qt/Graphics/Detail/FontFaceImpl.hpp"
#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

#include <mutex>

namespace platform::qt {

namespace {

    // Metrics are taken against a 72 dpi device so that a point is a pixel, as when painting.
    QPaintDevice* metricsDevice()
    {
        // Built once on first use and never destroyed, so the returned pointer stays valid for
        // every metrics object made against it, even during process exit.
        static NeverDestroyed<QImage> device(makeImage(1, 1));
        return &*device;
    }

    // The interface family; DejaVu Sans is what the project installs and tests against.
    QString systemFamily()
    {
        // The search runs once per process. The first listed candidate found among the installed
        // families wins, compared without regard to case. When none is installed, the family of
        // the system's general font is used.
        static const QString family = [] {
            const QStringList families = QFontDatabase::families();
            for (const char* candidate : { "DejaVu Sans", "Noto Sans", "Liberation Sans" })
                if (families.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive))
                    return QString::fromLatin1(candidate);
            return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        }();
        return family;
    }

    // The QFont is taken by value, so the caller's font is unchanged. A size of zero or below
    // falls back to 12 points, so a pointSize of -3 gives a 12-point face.
    std::shared_ptr<const FontFace::Impl> makeImpl(QFont font, double pointSize)
    {
        font.setPointSizeF(pointSize > 0 ? pointSize : 12);
        // Unhinted outlines measure the same at every scale factor.
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(true);
        // Metrics are taken once here and stored beside the font, so every later measurement
        // reuses them instead of measuring again.
        QFontMetricsF metrics(font, metricsDevice());
        return std::make_shared<const FontFace::Impl>(font, metrics);
    }

    QFont::Weight weight(bool bold)
    {
        return bold ? QFont::Bold : QFont::Normal;
    }

} // namespace

FontFace FontFace::system(double pointSize, bool bold)
{
    // QFontDatabase needs a running GUI application, so one is ensured before systemFamily queries
    // it.
    ensureGuiApplication();
    QFont font(systemFamily());
    font.setWeight(weight(bold));
    return FontFace(makeImpl(font, pointSize));
}

FontFace FontFace::monospaced(double pointSize, bool bold)
{
    ensureGuiApplication();
    // Starts from the system's fixed font and switches to DejaVu Sans Mono only when that exact
    // spelling is listed; this test is case-sensitive, unlike the one in named.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Mono")))
        font = QFont(QStringLiteral("DejaVu Sans Mono"));
    // The style hint is set after any switch, so a substituted family still asks Qt for a
    // monospaced match.
    font.setStyleHint(QFont::Monospace);
    font.setWeight(weight(bold));
    return FontFace(makeImpl(font, pointSize));
}

std::optional<FontFace> FontFace::named(const std::string& family, double pointSize)
{
    ensureGuiApplication();
    const QString name = QString::fromStdString(family);
    for (const QString& installed : QFontDatabase::families()) {
        // An exact family match is tried first, without regard to case, and the installed spelling
        // is the one handed to QFont.
        if (installed.compare(name, Qt::CaseInsensitive) == 0)
            return FontFace(makeImpl(QFont(installed), pointSize));
    }
    // A face name such as "DejaVu Sans Bold" names a family plus a style.
    for (const QString& installed : QFontDatabase::families()) {
        // Only families followed by a space at the start of the name are tried. For "DejaVu Sans
        // Bold" the family has 11 characters, so mid(12) leaves the style "Bold".
        if (!name.startsWith(installed + u' ', Qt::CaseInsensitive))
            continue;
        const QString style = name.mid(installed.size() + 1);
        if (QFontDatabase::styles(installed).contains(style, Qt::CaseInsensitive)) {
            // The 12 only lets the database resolve the styled font, because makeImpl then sets
            // the requested size.
            QFont font = QFontDatabase::font(installed, style, 12);
            return FontFace(makeImpl(font, pointSize));
        }
    }
    return std::nullopt;
}

std::optional<FontFace> FontFace::fromData(std::span<const std::uint8_t> data, double pointSize)
{
    ensureGuiApplication();
    if (data.empty())
        return std::nullopt;
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    // Qt draws text only with fonts of its database; the face joins it for this process alone.
    static std::mutex mutex;
    // The lock keeps registering the data and looking up the families for the returned id
    // together, for one thread at a time.
    std::lock_guard lock(mutex);
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    // A negative id means Qt could not load the bytes as a font.
    if (id < 0)
        return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    // Data can define several families; only the first becomes the face.
    return FontFace(makeImpl(QFont(families.first()), pointSize));
}

FontFace FontFace::withSize(double pointSize) const
{
    // Builds a new implementation from the same QFont, so the result gets fresh metrics and its
    // own empty truncation cache while the original stays as it was.
    return FontFace(makeImpl(m_impl->font, pointSize));
}

std::string FontFace::family() const
{
    return m_impl->font.family().toStdString();
}
double FontFace::pointSize() const
{
    return m_impl->font.pointSizeF();
}
bool FontFace::isBold() const
{
    // Any weight from DemiBold up counts as bold, so a semibold face reports true.
    return m_impl->font.weight() >= QFont::DemiBold;
}
bool FontFace::isFixedPitch() const
{
    // QFontInfo describes the font Qt actually matched, so a requested family that was replaced by
    // a proportional one reports false.
    return QFontInfo(m_impl->font).fixedPitch();
}
double FontFace::ascent() const
{
    return m_impl->metrics.ascent();
}
double FontFace::descent() const
{
    return m_impl->metrics.descent();
}
double FontFace::leading() const
{
    return m_impl->metrics.leading();
}
double FontFace::capHeight() const
{
    return m_impl->metrics.capHeight();
}
double FontFace::xHeight() const
{
    return m_impl->metrics.xHeight();
}
double FontFace::lineSpacing() const
{
    return m_impl->metrics.lineSpacing();
}

RectF FontFace::boundingRect() const
{
    const auto& m = m_impl->metrics;
    // Width is the widest glyph's advance, and y is minus the descent, so the rectangle runs from
    // below the baseline up to the ascent: an ascent of 10 and a descent of 3 give y -3 and height
    // 13.
    return { 0, -m.descent(), m.maxWidth(), m.ascent() + m.descent() };
}

PointF FontFace::measure(const std::string& text) const
{
    // Empty text measures zero, not the height of one line.
    if (text.empty())
        return { 0, 0 };
    // Tabs are expanded, and each newline adds a line to the height.
    const QSizeF size = m_impl->metrics.size(Qt::TextExpandTabs, QString::fromStdString(text));
    return { size.width(), size.height() };
}

std::string FontFace::truncated(const std::string& text, double width, TextTruncation truncation) const
{
    if (truncation == TextTruncation::none)
        return text;
    // Results are cached by text, width and mode. The lock is held only for the lookup and again
    // for the store; the elision itself runs unlocked, so two threads may compute the same entry.
    Impl::TruncationKey key { text, width, truncation };
    {
        std::lock_guard lock(m_impl->truncationLock);
        if (auto it = m_impl->truncations.find(key); it != m_impl->truncations.end())
            return it->second;
    }
    const QString string = QString::fromStdString(text);
    std::string result = text;
    // Text that already fits is stored and returned unchanged; only wider text goes through Qt's
    // elision.
    if (m_impl->metrics.horizontalAdvance(string) > width) {
        const Qt::TextElideMode mode = truncation == TextTruncation::start ? Qt::ElideLeft
            : truncation == TextTruncation::middle                         ? Qt::ElideMiddle
                                                                           : Qt::ElideRight;
        result = m_impl->metrics.elidedText(string, mode, width).toStdString();
    }
    std::lock_guard lock(m_impl->truncationLock);
    // Instead of evicting single entries, the whole cache is emptied once it reaches 512 entries,
    // which keeps its size bounded.
    if (m_impl->truncations.size() >= 512)
        m_impl->truncations.clear();
    m_impl->truncations.emplace(std::move(key), result);
    return result;
}

} // namespace platform::qt
