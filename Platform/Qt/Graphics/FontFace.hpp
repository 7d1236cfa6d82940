#pragma once

#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform::qt {

// A font resolved by Qt: family, size in points (one point is one pixel at scale 1), weight, and its
// metrics. Copies share the resolved font.
class FontFace {
public:
    // The interface font of the system in regular or bold weight.
    static FontFace system(double pointSize, bool bold);
    // The system's fixed-pitch font.
    static FontFace monospaced(double pointSize, bool bold = false);
    // The installed family of that name (case-insensitive); nothing when it is not installed.
    static std::optional<FontFace> named(const std::string& family, double pointSize);
    // A font made from font-file data; nothing when the data is not a font. The face becomes
    // known to this process only under a private name.
    static std::optional<FontFace> fromData(std::span<const std::uint8_t> data, double pointSize);

    FontFace withSize(double pointSize) const;

    std::string family() const;
    double pointSize() const;
    bool isBold() const;
    bool isFixedPitch() const;

    double ascent() const;
    double descent() const;
    double leading() const;
    double capHeight() const;
    double xHeight() const;
    // Distance between baselines of consecutive lines.
    double lineSpacing() const;
    // A rectangle that holds every glyph, in a y-up space with the baseline at y = 0.
    RectF boundingRect() const;

    // Width (advance of the longest line) and height (lines × line spacing) of the text.
    PointF measure(const std::string& text) const;
    // The text cut to fit `width`, with an ellipsis where the truncation says.
    std::string truncated(const std::string& text, double width, TextTruncation truncation) const;

    struct Impl;
    const Impl& impl() const { return *m_impl; }

private:
    explicit FontFace(std::shared_ptr<const Impl> impl)
        : m_impl(std::move(impl))
    {
    }
    std::shared_ptr<const Impl> m_impl;
};

} // namespace platform::qt
