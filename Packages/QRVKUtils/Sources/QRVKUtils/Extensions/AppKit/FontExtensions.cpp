/*
 * Hands out the kit's shared system and monospaced fonts and measures text in a given font. Each
 * font is built once, on first call, from the platform's point size for a control size. fontHeight
 * and widthFor truncate the platform's fractional measures to whole points, while sizeFor returns
 * them unrounded. createFont checks the file's size, reads the file into memory, builds a font
 * from the bytes and logs when any step fails.
 */
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Graphics/StringDrawing.hpp"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace QRVKUtils {

using platform::ControlSize;
using platform::Font;

namespace {

    // Maps a control size to the platform's system font point size, so every size-based font below
    // follows the platform's metrics.
    double sizeFor(ControlSize size)
    {
        return Font::systemFontSizeForControlSize(size);
    }

} // namespace

// Function-local statics give each font a thread-safe one-time creation.
const std::shared_ptr<Font>& miniSystemFont()
{
    static const auto font = Font::systemFontOfSize(sizeFor(ControlSize::mini));
    return font;
}
const std::shared_ptr<Font>& miniBoldSystemFont()
{
    static const auto font = Font::boldSystemFontOfSize(sizeFor(ControlSize::mini));
    return font;
}
const std::shared_ptr<Font>& smallSystemFont()
{
    static const auto font = Font::systemFontOfSize(sizeFor(ControlSize::small));
    return font;
}
const std::shared_ptr<Font>& smallBoldSystemFont()
{
    static const auto font = Font::boldSystemFontOfSize(sizeFor(ControlSize::small));
    return font;
}
const std::shared_ptr<Font>& regularSystemFont()
{
    static const auto font = Font::systemFontOfSize(sizeFor(ControlSize::regular));
    return font;
}
const std::shared_ptr<Font>& regularBoldSystemFont()
{
    static const auto font = Font::boldSystemFontOfSize(sizeFor(ControlSize::regular));
    return font;
}
const std::shared_ptr<Font>& largeSystemFont()
{
    static const auto font = Font::systemFontOfSize(sizeFor(ControlSize::large));
    return font;
}
const std::shared_ptr<Font>& largeBoldSystemFont()
{
    static const auto font = Font::boldSystemFontOfSize(sizeFor(ControlSize::large));
    return font;
}
const std::shared_ptr<Font>& headerSystemFont()
{
    static const auto font = Font::systemFontOfSize(14);
    return font;
}
const std::shared_ptr<Font>& regularMonoSpacedFont()
{
    static const auto font = Font::fontWithName("Monaco", sizeFor(ControlSize::regular));
    return font;
}
const std::shared_ptr<Font>& smallMonoSpacedFont()
{
    static const auto font = Font::fontWithName("Monaco", sizeFor(ControlSize::small));
    return font;
}

double fontHeight(const Font& font)
{
    // Truncation, not rounding: a bounding height of 13.8 gives 13.
    return std::trunc(font.boundingRectForFont().height());
}

platform::Size sizeFor(const Font& font, const std::string& text)
{
    platform::TextAttributes attributes;
    // The attributes hold the font through a shared pointer, so the caller's font is
    // copy-constructed into a new one for this measurement only.
    attributes.font = std::make_shared<Font>(font);
    return platform::sizeWithAttributes(text, attributes);
}

double widthFor(const Font& font, const std::string& text)
{
    return std::trunc(sizeFor(font, text).width);
}

std::shared_ptr<Font> createFont(const std::filesystem::path& url, double size)
{
    std::error_code error;
    // This overload of file_size reports a missing or unreadable file through `error` instead of
    // throwing, and `font` then stays empty.
    const auto length = std::filesystem::file_size(url, error);
    std::shared_ptr<Font> font;
    // Checking the size first means an oversized file is never read whole into memory.
    if (!error && length <= maximumFontFileSize) {
        std::ifstream in(url, std::ios::binary);
        std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A stream that failed to open is neither good nor at end of file, so no font is made from
        // the empty buffer.
        if (in.good() || in.eof())
            font = Font::fontWithData(data, size);
    }
    if (!font)
        QRVKUtils::Log::error("Couldn't create font");
    return font;
}

} // namespace QRVKUtils
