#pragma once

#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Qt/Graphics/FontFace.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// Control sizes with their raw values.
enum class ControlSize { regular = 0, small = 1, mini = 2, large = 3 };

// A font: family, point size and weight, with metrics. Fonts are immutable and shared by pointer.
class Font {
public:
    // The interface font at a size, in regular or bold weight.
    static std::shared_ptr<Font> systemFontOfSize(double pointSize);
    static std::shared_ptr<Font> boldSystemFontOfSize(double pointSize);
    // The system's fixed-pitch font.
    static std::shared_ptr<Font> monospacedSystemFontOfSize(double pointSize);
    // The installed font of that family or face name; nullptr when there is none.
    static std::shared_ptr<Font> fontWithName(const std::string& name, double pointSize);
    // The first installed of the names, else the system font: for looks that name a preferred face.
    static std::shared_ptr<Font> fontWithName(
        const std::string& name, double pointSize, const std::shared_ptr<Font>& fallback);
    // A font from font-file data, not installed for the rest of the system; nullptr when not a font.
    static std::shared_ptr<Font> fontWithData(std::span<const std::uint8_t> data, double pointSize);
    // The system font size for controls of a size: regular 13, small 11, mini 9, large 13.
    static double systemFontSizeForControlSize(ControlSize size);
    // The size of text in controls of the regular size.
    static double systemFontSize() { return systemFontSizeForControlSize(ControlSize::regular); }

    explicit Font(qt::FontFace face)
        : m_face(std::move(face))
    {
    }

    double pointSize() const { return m_face.pointSize(); }
    std::string familyName() const { return m_face.family(); }
    bool isBold() const { return m_face.isBold(); }
    bool isFixedPitch() const { return m_face.isFixedPitch(); }
    // Distance from the baseline up to the top of tall glyphs.
    double ascender() const { return m_face.ascent(); }
    // Distance from the baseline down to the bottom of descending glyphs, as a negative number.
    double descender() const { return -m_face.descent(); }
    double leading() const { return m_face.leading(); }
    double capHeight() const { return m_face.capHeight(); }
    double xHeight() const { return m_face.xHeight(); }
    // A rectangle (y-up, baseline at 0) that holds every glyph of the font.
    Rect boundingRectForFont() const;
    // The same font at another size.
    std::shared_ptr<Font> withSize(double pointSize) const;

    const qt::FontFace& face() const { return m_face; }

private:
    qt::FontFace m_face;
};

} // namespace platform
