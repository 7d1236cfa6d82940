#include "Platform/Graphics/StringDrawing.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"

namespace platform {

std::shared_ptr<Font> resolvedFont(const TextAttributes& attributes)
{
    return attributes.font ? attributes.font : Font::systemFontOfSize(12);
}

Size sizeWithAttributes(const std::string& text, const TextAttributes& attributes)
{
    const qt::PointF size = resolvedFont(attributes)->face().measure(text);
    return { size.x, size.y };
}

void drawInRect(const std::string& text, const Rect& rect, const TextAttributes& attributes)
{
    auto* context = GraphicsContext::current();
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
    case TextAlignment::natural:
        style.alignment = qt::TextAlignment::left;
        break;
    }
    switch (attributes.lineBreakMode) {
    case LineBreakMode::byWordWrapping:
    case LineBreakMode::byCharWrapping:
        style.wrapped = true;
        break;
    case LineBreakMode::byClipping:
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
    const Rect r = rect.standardized();
    context->withUprightSpace(r, [&] {
        context->painter().drawText(text, font->face(), toRgba(color), { 0, 0, r.width(), r.height() }, style);
    });
}

} // namespace platform
