/*
 * Keeps one process-wide font pointer, made from the small system font on first read; current
 * returns a reference to it, and setCurrent replaces it for every later reader.
 */
#include "MUVUtils/Skin/MUVFont.hpp"

#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"

namespace MUVUtils {

namespace {

    std::shared_ptr<platform::Font>& currentFont()
    {
        static std::shared_ptr<platform::Font> font = QRVKUtils::smallSystemFont();
        return font;
    }

} // namespace

const std::shared_ptr<platform::Font>& MUVFont::current()
{
    return currentFont();
}

void MUVFont::setCurrent(std::shared_ptr<platform::Font> font)
{
    currentFont() = std::move(font);
}

} // namespace MUVUtils
