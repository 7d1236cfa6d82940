/*
 * Implements a text layer's setters, its cached resolved font, key-value access and drawing. The
 * fontSize and foregroundColor setters announce their key before storing. A new font or size drops
 * the cached font, which resolvedFont rebuilds on next use. Drawing builds attributes for plain
 * strings from the layer's own properties and takes attributed strings' attributes as they are. It
 * then applies wrapping or truncation to either kind and draws in the bounds, before the base
 * layer draws.
 */
#include "Platform/Graphics/TextLayer.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"

namespace platform {

void TextLayer::setString(TextLayerString string)
{
    // There is no equality check, so every call announces a change, even when the string is the
    // same.
    willChangeValueForKey("string");
    m_string = std::move(string);
}

void TextLayer::setFont(std::shared_ptr<Font> font)
{
    if (font == m_font)
        return;
    treeDidChange();
    m_font = std::move(font);
    // Drops the cache so that resolvedFont rebuilds it from the new face.
    m_resolvedFont.reset();
}

void TextLayer::setFontSize(double size)
{
    if (size == m_fontSize)
        return;
    willChangeValueForKey("fontSize");
    m_fontSize = size;
    // The cached font was built for the old size.
    m_resolvedFont.reset();
}

void TextLayer::setForegroundColor(Color color)
{
    if (color == m_foregroundColor)
        return;
    willChangeValueForKey("foregroundColor");
    m_foregroundColor = color;
}

std::shared_ptr<Font> TextLayer::resolvedFont() const
{
    // Built once and kept until the font or size changes. With no face it is the system font at
    // fontSize. A face already at that size is used as it is; otherwise it is a resized copy, so a
    // 12-point face with fontSize 36 resolves to its 36-point version.
    if (!m_resolvedFont) {
        if (!m_font)
            m_resolvedFont = Font::systemFontOfSize(m_fontSize);
        else if (m_font->pointSize() == m_fontSize)
            m_resolvedFont = m_font;
        else
            m_resolvedFont = m_font->withSize(m_fontSize);
    }
    return m_resolvedFont;
}

AnimatableValue TextLayer::valueForKey(const std::string& key) const
{
    if (key == "foregroundColor")
        return m_foregroundColor;
    if (key == "fontSize")
        return m_fontSize;
    return Layer::valueForKey(key);
}

bool TextLayer::setValueForKey(const std::string& key, const AnimatableValue& value)
{
    // A value of the wrong type for a known key falls through to the base layer.
    if (auto c = std::get_if<Color>(&value); c && key == "foregroundColor") {
        setForegroundColor(*c);
        return true;
    }
    if (auto d = std::get_if<double>(&value); d && key == "fontSize") {
        setFontSize(*d);
        return true;
    }
    return Layer::setValueForKey(key, value);
}

void TextLayer::drawInContext(GraphicsContext& context)
{
    TextAttributes attributes;
    std::string text;
    if (const auto* plain = std::get_if<std::string>(&m_string)) {
        text = *plain;
        attributes.font = resolvedFont();
        attributes.foregroundColor = presented("foregroundColor", m_foregroundColor);
        switch (m_alignment) {
        // Natural alignment draws as left.
        case TextLayerAlignmentMode::natural:
        case TextLayerAlignmentMode::left:
            attributes.alignment = TextAlignment::left;
            break;
        case TextLayerAlignmentMode::right:
            attributes.alignment = TextAlignment::right;
            break;
        case TextLayerAlignmentMode::center:
            attributes.alignment = TextAlignment::center;
            break;
        case TextLayerAlignmentMode::justified:
            attributes.alignment = TextAlignment::justified;
            break;
        }
    } else if (const auto* attributed = std::get_if<AttributedString>(&m_string)) {
        text = attributed->string;
        attributes = attributed->attributes;
    }
    // Empty text, including the monostate case, draws no string, but the base layer still draws.
    if (!text.empty()) {
        // Wrapping wins over any truncation mode; with neither, lines are clipped.
        if (m_wrapped)
            attributes.lineBreakMode = LineBreakMode::byWordWrapping;
        else if (m_truncation == TextLayerTruncationMode::start)
            attributes.lineBreakMode = LineBreakMode::byTruncatingHead;
        else if (m_truncation == TextLayerTruncationMode::middle)
            attributes.lineBreakMode = LineBreakMode::byTruncatingMiddle;
        else if (m_truncation == TextLayerTruncationMode::end)
            attributes.lineBreakMode = LineBreakMode::byTruncatingTail;
        else
            attributes.lineBreakMode = LineBreakMode::byClipping;
        // drawInRect is given no context, so the scope makes this one current while it draws.
        GraphicsContext::CurrentScope scope(context);
        drawInRect(text, presented("bounds", bounds()), attributes);
    }
    Layer::drawInContext(context);
}

} // namespace platform
