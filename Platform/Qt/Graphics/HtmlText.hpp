#pragma once

#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <optional>
#include <string>

namespace platform::qt {

// The plain text of an HTML document and the look of its first run of text.
struct HtmlText {
    std::string text;
    std::optional<std::string> family;
    std::optional<double> pointSize;
    bool bold = false;
    std::optional<Rgba> color;
};

// Reads HTML through Qt's text document. Images, style sheets and other resources the document
// names are never loaded. Nothing when the input is not valid UTF-8.
std::optional<HtmlText> readHtml(const std::string& html);

} // namespace platform::qt
