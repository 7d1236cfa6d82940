#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace platform::qt {

// A parsed SVG picture that renders at any pixel size. Copies share the parsed document.
class SvgDocument {
public:
    // Nothing when the data is not an SVG document Qt can render.
    static std::optional<SvgDocument> load(std::span<const std::uint8_t> data);
    static std::optional<SvgDocument> fromFile(const std::filesystem::path& path);

    // The document's own size (its width and height, or its view box), in points.
    PointF defaultSize() const;

    // The picture stretched over a transparent bitmap of the given pixel size.
    Bitmap render(int pixelWidth, int pixelHeight) const;

    struct Impl;

private:
    explicit SvgDocument(std::shared_ptr<Impl> impl)
        : m_impl(std::move(impl))
    {
    }
    std::shared_ptr<Impl> m_impl;
};

} // namespace platform::qt
