/*
 * Gives the hyperlink button its look: no border or background, with the title in its own centred
 * text layer and an underline drawn as a separate 1-point layer sized to the text. The title lives
 * in m_titleStore. setTitle, state changes and frame changes all go through updateAttributedTitle,
 * which rebuilds the string, colour, tool tip and underline frame. setup runs from each
 * constructor and again from awakeFromNib, and it reattaches the layers rather than adding copies.
 */
#include "VURIV/Buttons/GradientButton/HyperlinkButton.hpp"

#include "Platform/Graphics/StringDrawing.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"

#include <cmath>

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;

HyperlinkButton::HyperlinkButton(std::string title)
    : GradientButton(Rect(0, 0, 60, 20))
{
    // Stored before setup, whose last step draws it.
    m_titleStore = std::move(title);
    updateAttributedTitle();
    setup();
}

HyperlinkButton::HyperlinkButton(const Rect& frame)
    : GradientButton(frame)
{
    setup();
}

HyperlinkButton::HyperlinkButton(const Coder& coder)
    : GradientButton(coder)
{
    setup();
}

void HyperlinkButton::setup()
{
    setIsBordered(false);
    setDrawsBackground(false);
    setShowTitle(true);
    setFont(QRVKUtils::regularSystemFont());
    // Layers are made once; a second setup, as from awakeFromNib, reuses them.
    if (!m_attributedTextLayer) {
        m_attributedTextLayer = std::make_shared<TextLayer>();
        m_underlineLayer = std::make_shared<Layer>();
        m_attributedTextLayer->setFrame({ Point(), frame().size });
    }
    // Removing before adding means a repeated setup leaves one copy of each layer attached.
    m_attributedTextLayer->removeFromSuperlayer();
    layer()->addSublayer(m_attributedTextLayer);
    m_attributedTextLayer->setAlignmentMode(TextLayerAlignmentMode::center);
    m_attributedTextLayer->setContentsGravity(ContentsGravity::center);
    m_underlineLayer->removeFromSuperlayer();
    m_attributedTextLayer->addSublayer(m_underlineLayer);
    updateAttributedTitle();
}

void HyperlinkButton::setTitle(std::string title)
{
    m_titleStore = std::move(title);
    updateAttributedTitle();
}

void HyperlinkButton::updateAttributedTitle()
{
    // The base's constructor refreshes before this class's layers exist.
    if (!m_attributedTextLayer)
        return;
    setToolTip(m_titleStore);
    // Colour from the text entry of the colour set, picked by whether the state is on.
    const Color colour = colors()->get(Key::text).forState(state() == ControlStateValue::on);
    TextAttributes attributes;
    // Falls back to the regular system font when none is set.
    attributes.font = LayerControl::font() ? LayerControl::font() : QRVKUtils::regularSystemFont();
    attributes.foregroundColor = colour;
    attributes.alignment = TextAlignment::center;
    attributes.lineBreakMode = LineBreakMode::byTruncatingTail;
    m_attributedTextLayer->setString(AttributedString { m_titleStore, attributes });

    // Text attributes carry no underline, so the single line is a 1-point layer under the glyphs.
    const Rect bounds = m_attributedTextLayer->bounds();
    const Size text = sizeWithAttributes(m_titleStore, attributes);
    // The underline is as wide as the text but no wider than the layer, centred and rounded to
    // whole points. With bounds 60 × 20, text 40 wide and an ascender of 12, x = 10, y =
    // round(6.5) = 7 and width = 40.
    const double width = std::min(text.width, bounds.width());
    const double baseline = bounds.height() - attributes.font->ascender() - 1.5;
    // Hidden for an empty title, so no stray line shows.
    m_underlineLayer->setHidden(m_titleStore.empty());
    m_underlineLayer->setBackgroundColor(colour);
    m_underlineLayer->setFrame({ std::round((bounds.width() - width) / 2), std::round(baseline), width, 1 });
    updateLayer();
}

void HyperlinkButton::updateFromStateChange()
{
    updateAttributedTitle();
}

// The underline is then recomputed for the new bounds.
void HyperlinkButton::setFrameSize(const Size& size)
{
    GradientButton::setFrameSize(size);
    if (!m_attributedTextLayer)
        return;
    m_attributedTextLayer->setFrame({ m_attributedTextLayer->frame().origin, size });
    updateAttributedTitle();
}

// setup runs after loading, so the hyperlink look wins over border and background settings from
// the interface file.
void HyperlinkButton::awakeFromNib()
{
    GradientButton::awakeFromNib();
    setup();
}

} // namespace VURIV
