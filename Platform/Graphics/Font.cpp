/*
 * Builds shared Font objects by wrapping qt::FontFace values made by the Qt layer. Each factory
 * returns a new shared pointer, and the lookups that can fail (a face name or raw font data)
 * return nullptr instead of a font.
 */
#include "Platform/Graphics/Font.hpp"

namespace platform {

std::shared_ptr<Font> Font::systemFontOfSize(double pointSize)
{
    return std::make_shared<Font>(qt::FontFace::system(pointSize, false));
}

std::shared_ptr<Font> Font::boldSystemFontOfSize(double pointSize)
{
    return std::make_shared<Font>(qt::FontFace::system(pointSize, true));
}

std::shared_ptr<Font> Font::monospacedSystemFontOfSize(double pointSize)
{
    return std::make_shared<Font>(qt::FontFace::monospaced(pointSize));
}

std::shared_ptr<Font> Font::fontWithName(const std::string& name, double pointSize)
{
    auto face = qt::FontFace::named(name, pointSize);
    return face ? std::make_shared<Font>(std::move(*face)) : nullptr;
}

std::shared_ptr<Font> Font::fontWithName(
    const std::string& name, double pointSize, const std::shared_ptr<Font>& fallback)
{
    // The named face is tried first. When it is missing, the fallback font is resized to the
    // requested size, and with no fallback the regular system font of that size is used.
    if (auto font = fontWithName(name, pointSize))
        return font;
    return fallback ? fallback->withSize(pointSize) : systemFontOfSize(pointSize);
}

std::shared_ptr<Font> Font::fontWithData(std::span<const std::uint8_t> data, double pointSize)
{
    auto face = qt::FontFace::fromData(data, pointSize);
    return face ? std::make_shared<Font>(std::move(*face)) : nullptr;
}

double Font::systemFontSizeForControlSize(ControlSize size)
{
    switch (size) {
    case ControlSize::small:
        return 11;
    case ControlSize::mini:
        return 9;
    case ControlSize::regular:
    case ControlSize::large:
        return 13;
    }
    // Reached only for a value outside the enum, such as a raw number cast to ControlSize; it gets
    // the regular size.
    return 13;
}

Rect Font::boundingRectForFont() const
{
    const qt::RectF r = m_face.boundingRect();
    return { r.x, r.y, r.width, r.height };
}

std::shared_ptr<Font> Font::withSize(double pointSize) const
{
    return std::make_shared<Font>(m_face.withSize(pointSize));
}

} // namespace platform
