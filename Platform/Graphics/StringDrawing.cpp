/*
 * Measures and draws text that carries one set of attributes through the Qt text layer, and builds
 * such text from HTML. resolvedFont gives the font for both measuring and drawing, so a text
 * without a font is measured and drawn in the same 12-point system font. drawInRect turns the
 * platform alignment and line-break enums into a qt::TextStyle, then paints inside the current
 * context's upright space for the rectangle, so the text starts at the rectangle's visual top.
 */
#include "Platform/Graphics/StringDrawing.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Qt/Graphics/HtmlText.hpp"

namespace platform {

std::shared_ptr<Font> resolvedFont(const TextAttributes& attributes)
{
    // A null font falls back to a fresh 12-point system font on every call.
    return attributes.font ? attributes.font : Font::systemFontOfSize(12);
}

std::optional<AttributedString> attributedStringFromHTML(const std::string& html)
{
    auto read = qt::readHtml(html);
    // A failed read gives no string at all, not an empty one.
    if (!read)
        return std::nullopt;
    AttributedString result;
    result.string = std::move(read->text);
    // Markup without a size gives 12 points, the same default resolvedFont uses.
    const double size = read->pointSize.value_or(12);
    auto system = read->bold ? Font::boldSystemFontOfSize(size) : Font::systemFontOfSize(size);
    // A named family is asked for at that size, with the bold or regular system font passed along
    // as the third argument.
    result.attributes.font = read->family ? Font::fontWithName(*read->family, size, system) : system;
    // Without a colour in the markup the foreground stays absent, which drawInRect paints as
    // black.
    if (read->color)
        result.attributes.foregroundColor
            = Color::sRGB(read->color->red, read->color->green, read->color->blue, read->color->alpha);
    return result;
}

Size sizeWithAttributes(const std::string& text, const TextAttributes& attributes)
{
    const qt::PointF size = resolvedFont(attributes)->face().measure(text);
    return { size.x, size.y };
}

void drawInRect(const std::string& text, const Rect& rect, const TextAttributes& attributes)
{
    auto* context = GraphicsContext::current();
    // Empty text returns before any style or font work.
    if (!context || text.empty())
        return;
    qt::TextStyle style;
    switch (attributes.alignment) {
    case TextAlignment::center:
        style.alignment = qt::TextAlignment::center;
        break;
    case TextAlignment::right:
        style.alignment = qt::TextAlignment::right;
        break;
    case TextAlignment::justified:
        style.alignment = qt::TextAlignment::justified;
        break;
    case TextAlignment::left:
    // Natural alignment is drawn as left.
    case TextAlignment::natural:
        style.alignment = qt::TextAlignment::left;
        break;
    }
    switch (attributes.lineBreakMode) {
    case LineBreakMode::byWordWrapping:
    // Word and character wrapping both just turn wrapping on.
    case LineBreakMode::byCharWrapping:
        style.wrapped = true;
        break;
    case LineBreakMode::byClipping:
        // Clipping leaves the style as constructed.
        break;
    case LineBreakMode::byTruncatingHead:
        style.truncation = qt::TextTruncation::start;
        break;
    case LineBreakMode::byTruncatingTail:
        style.truncation = qt::TextTruncation::end;
        break;
    case LineBreakMode::byTruncatingMiddle:
        style.truncation = qt::TextTruncation::middle;
        break;
    }
    const auto font = resolvedFont(attributes);
    const Color color = attributes.foregroundColor.value_or(Color::blackColor());
    // Standardizing first gives a positive width and height even for a rectangle given with
    // negative sizes, so the text box below always has a real size.
    const Rect r = rect.standardized();
    context->withUprightSpace(r, [&] {
        // The box starts at the origin because withUprightSpace has already moved to the
        // rectangle.
        context->painter().drawText(text, font->face(), toRgba(color), { 0, 0, r.width(), r.height() }, style);
    });
}

} // namespace platform
