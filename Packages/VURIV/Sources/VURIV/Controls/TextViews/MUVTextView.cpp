/*
 * Turns a plain placeholder into a styled one and passes its parts to the text view.
 * setPlaceholderString builds the styled string and then calls setPlaceholderAttributedString.
 * That method stores it and gives the text, colour and font to the base.
 */
#include "VURIV/Controls/TextViews/MUVTextView.hpp"

#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"

namespace VURIV {

using namespace platform;

MUVTextView::MUVTextView(const Rect& frame)
    : TextView(frame)
{
}

MUVTextView::MUVTextView(const Coder& coder)
    : TextView(coder)
{
}

void MUVTextView::setPlaceholderString(std::optional<std::string> text)
{
    m_placeholderString = std::move(text);
    AttributedString placeholder;
    placeholder.string = m_placeholderString.value_or("");
    placeholder.attributes.foregroundColor = Color::grayColor().withAlphaComponent(0.5);
    // The font is read at this moment, so changing the view's font later does not restyle the
    // placeholder.
    placeholder.attributes.font = font() ? font() : QRVKUtils::smallSystemFont();
    setPlaceholderAttributedString(std::move(placeholder));
}

void MUVTextView::setPlaceholderAttributedString(std::optional<AttributedString> text)
{
    m_placeholderAttributedString = std::move(text);
    const auto& shown = m_placeholderAttributedString;
    // No placeholder clears all three: the text becomes empty, and there is no colour and no font.
    TextView::setPlaceholderString(shown ? shown->string : std::string());
    setPlaceholderColor(shown ? shown->attributes.foregroundColor : std::nullopt);
    setPlaceholderFont(shown ? shown->attributes.font : nullptr);
}

} // namespace VURIV
