#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Qt/Graphics/FontFace.hpp"
#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// Draws into a Bitmap with QPainter. Coordinates go through the current transform to device pixels
// (y down). Groups draw into an offscreen buffer that is composited back with an opacity, an
// antialiased mask and a shadow; that is how subtree opacity and rounded clipping look right.
// One painter per bitmap at a time; use it on one thread.
class Painter {
public:
    explicit Painter(Bitmap& target);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    int deviceWidth() const;
    int deviceHeight() const;

    // Saves and restores transform, clip, opacity, composition mode and render hints.
    void save();
    void restore();

    Transform transform() const;
    void setTransform(const Transform& transform);
    // Prepends `transform` to the current one (user space changes, as a concat does).
    void concat(const Transform& transform);

    double opacity() const;
    void setOpacity(double opacity);
    void setAntialiasing(bool on);
    void setSmoothImageScaling(bool on);
    void setCompositionMode(CompositionMode mode);

    // Limits drawing to these device pixels for the rest of the painter's life (a partial redraw of
    // a kept picture). Clip bounds and groups are reckoned as without the limit, so what lands inside
    // it is what a full redraw would draw there. Call first, before any save or drawing.
    void limitTo(const std::vector<RectF>& deviceRects);

    void clipToRect(const RectF& rect);
    void clipToPath(const PathData& path, bool evenOdd = false);
    // The clip's bounds in device pixels (the whole device without a clip).
    RectF deviceClipBounds() const;

    void fillRect(const RectF& rect, const Rgba& color);
    void fillPath(const PathData& path, const Rgba& color, bool evenOdd = false);
    // Gives the pixels fillPath gives, but keeps a small fill's coverage and blends it again in any
    // colour and opacity when the same path comes again under the same transform (up to whole pixels)
    // and hints: drawing a tree of rounded rectangles again, recoloured or not, then costs no path
    // flattening or rasterising. Fills it cannot match exactly (under a clip other than a rectangle,
    // another composition mode, or large) go to fillPath.
    void fillPathReusingPixels(const PathData& path, const Rgba& color, bool evenOdd = false);
    // Fills a rounded rectangle or its ring as fillPathReusingPixels fills its outline (the ring
    // even-odd), working the coverage out from the shape (each pixel by the area Qt's rasteriser gives
    // it, within a level or two) instead of rasterising a path. False, drawing nothing, where it cannot
    // (a transform that does more than scale and translate, a fill fillPathReusingPixels would hand
    // to fillPath); the caller fills the outline then.
    bool fillShapeReusingPixels(const RoundedRectShape& shape, const Rgba& color);
    // How fillPathReusingPixels fills on this thread: keeping each fill's coverage (the default),
    // working the coverage out again for every fill, or handing every fill to fillPath. What was kept
    // is dropped. Lets the ways of filling be compared.
    enum class FillReuse { keptCoverage, coverageEachTime, plainFill };
    static void setFillReuse(FillReuse reuse);
    void strokePath(const PathData& path, const Rgba& color, const StrokeStyle& style);
    // Fills `path` with an axial gradient running from `start` to `end`.
    void fillLinearGradient(
        const PathData& path, const std::vector<GradientStop>& stops, const PointF& start, const PointF& end);
    // Draws the part `source` of the bitmap (in its pixels; all of it when absent) into `destination`.
    void drawBitmap(const Bitmap& bitmap, const RectF& destination, std::optional<RectF> source = std::nullopt);
    // Lays the text out in `rect` (y down, from its top edge) and draws it.
    void drawText(
        const std::string& text, const FontFace& font, const Rgba& color, const RectF& rect, const TextStyle& style);

    // Starts drawing into an offscreen group covering `deviceBounds` (clipped to the current clip).
    // Transform and state carry over. Every beginGroup needs one endGroup.
    void beginGroup(const RectF& deviceBounds);
    // Composites the current group onto what lies below it.
    void endGroup(const GroupOptions& options);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::qt
