#pragma once

#include "Platform/Graphics/CGImage.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace platform {

class GraphicsContext;
class Layer;

// Draws layer trees with QPainter: background, contents, the layer's own drawing, sublayers, then
// the border; subtree opacity, rounded masks and shadows are composited through offscreen groups.
// Shows presentation values, so running animations appear as a person would see them.
class LayerRenderer {
public:
    // The layer's bounds drawn into a new premultiplied ARGB bitmap of bounds size × scale pixels,
    // over `background` (transparent when absent). The root's own frame is not applied.
    static qt::Bitmap render(Layer& root, double scale, std::optional<Color> background = std::nullopt);
    // The same over a transparent background into `bitmap`'s own pixels, when it has render's pixel size
    // (false otherwise, the bitmap untouched): drawing again and again reuses one bitmap's memory
    // instead of a fresh one each time, which the allocator may hand back to the system and fault in
    // anew on every draw.
    static bool renderInto(qt::Bitmap& bitmap, Layer& root, double scale);
    static CGImageRef renderImage(Layer& root, double scale);
    // Several trees side by side in one picture of `size` points: each tree's root at its origin
    // (y up from the picture's bottom left), drawn in order.
    static qt::Bitmap renderStacked(const std::vector<std::pair<Layer*, Point>>& roots, Size size, double scale,
        std::optional<Color> background = std::nullopt);
    // The transform renderStacked draws a root placed at `origin` with: its bounds space to pixels.
    static AffineTransform stackedTransform(const Layer& root, Point origin, Size size, double scale);
    // Draws again only `deviceRects` of a picture renderStacked drew (same roots, size and scale),
    // leaving the other pixels as they are; what lands inside them is what a full redraw draws.
    static void redrawStacked(qt::Bitmap& bitmap, const std::vector<std::pair<Layer*, Point>>& roots, Size size,
        double scale, std::optional<Color> background, const std::vector<Rect>& deviceRects);
    // Draws the tree into the context's current user space, taken as the layer's bounds space.
    static void renderInContext(Layer& layer, GraphicsContext& context);
    // Where a layer is drawn: from its bounds space to its superlayer's, as shown now (position,
    // anchor, transform).
    static AffineTransform placement(const Layer& layer);
    // The space a layer's sublayers are placed in, given the layer's own bounds space to pixels (a
    // flipped layer turns it upside down within its bounds).
    static AffineTransform sublayerSpace(const Layer& layer, const AffineTransform& toDevice);
};

} // namespace platform
