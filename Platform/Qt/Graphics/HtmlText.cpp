/*
 * Turns HTML markup into its plain text together with the family, size, weight and colour of its
 * first non-empty text fragment. It uses Qt's rich-text parser on a document subclass whose
 * resource loader returns an empty value for every request.
 */
#include "Platform/Qt/Graphics/HtmlText.hpp"

#include "Platform/Qt/Graphics/Detail/GuiApplication.hpp"

#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>
#include <QVariant>

namespace platform::qt {

namespace {

    // A document that never fetches what the markup points at (files, network, data URLs).
    class OfflineTextDocument : public QTextDocument {
    protected:
        QVariant loadResource(int, const QUrl&) override { return {}; }
    };

} // namespace

std::optional<HtmlText> readHtml(const std::string& html)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString markup = decoder.decode(QByteArrayView(html.data(), qsizetype(html.size())));
    // Malformed UTF-8 rejects the whole input, rather than being replaced with substitute
    // characters.
    if (decoder.hasError())
        return std::nullopt;
    // The GUI application is created only after decoding succeeds, because QTextDocument needs it
    // for fonts.
    ensureGuiApplication();
    OfflineTextDocument document;
    document.setHtml(markup);

    HtmlText result;
    result.text = document.toPlainText().toStdString();
    for (auto block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Blocks and their fragments are walked in document order, and the first fragment with
            // text decides the style; the loop returns there.
            if (!fragment.isValid() || fragment.text().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QFont font = format.font();
            // Family and size are filled in only when the markup set them, so unset values stay
            // empty, while bold always comes from the resolved font.
            if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontFamily))
                result.family = font.family().toStdString();
            if (format.hasProperty(QTextFormat::FontPointSize))
                result.pointSize = format.fontPointSize();
            result.bold = font.bold();
            // A colour is reported only when the fragment has a foreground brush.
            if (format.foreground().style() != Qt::NoBrush) {
                const QColor color = format.foreground().color();
                result.color = Rgba { color.redF(), color.greenF(), color.blueF(), color.alphaF() };
            }
            return result;
        }
    }
    // Markup without any text fragment, such as an empty string, gives the plain text with every
    // style field left unset.
    return result;
}

} // namespace platform::qt
