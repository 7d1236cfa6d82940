#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform {

// Text alignment by raw values.
enum class TextAlignment { left = 0, center = 1, right = 2, justified = 3, natural = 4 };

// How a line too long for its rectangle ends.
enum class LineBreakMode {
    byWordWrapping = 0,
    byCharWrapping = 1,
    byClipping = 2,
    byTruncatingHead = 3,
    byTruncatingTail = 4,
    byTruncatingMiddle = 5
};

// The attributes text is measured and drawn with (font, foreground colour, paragraph alignment).
struct TextAttributes {
    std::shared_ptr<Font> font; // nullptr: the system font at 12 points
    std::optional<Color> foregroundColor; // absent: black
    TextAlignment alignment = TextAlignment::natural;
    LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
};

// Text with attributes that apply to all of it.
struct AttributedString {
    std::string string;
    TextAttributes attributes;
};

// Width of the longest line and height of all lines, unrounded.
Size sizeWithAttributes(const std::string& text, const TextAttributes& attributes);

// Draws the text inside `rect` of the current graphics context, from the rectangle's visual top,
// wrapping at words unless the line-break mode says otherwise. Nothing without a current context.
void drawInRect(const std::string& text, const Rect& rect, const TextAttributes& attributes);

// The text of an HTML document with the font and colour of its first run (a bold run in the bold
// system font, a size the markup gives or 12 points). Linked resources are never loaded. Nothing when
// the input is not valid UTF-8.
std::optional<AttributedString> attributedStringFromHTML(const std::string& html);

// The font a text attribute set resolves to.
std::shared_ptr<Font> resolvedFont(const TextAttributes& attributes);

} // namespace platform
