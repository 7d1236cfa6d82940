/*
 * Paints layer trees into bitmaps through a painter. Each layer passes through drawLayer, which
 * skips hidden layers and places each one with placement under its parent's sublayer space.
 * drawTree then decides whether opacity, a rounded mask or a shadow needs an offscreen group, and
 * drawContent paints the background, contents, own drawing, sublayers and border. Batch-drawing
 * layers may reuse group pixels kept between frames. The public entry points draw a whole picture,
 * refill and redraw damaged rectangles of a stacked picture, or draw into a context; LayerDamage
 * measures with placement and sublayerSpace, so its damage matches what is drawn.
 */
#include "Platform/Graphics/LayerRenderer.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/LayerDamage.hpp"
#include "Platform/Graphics/SublayerBatchDrawing.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace platform {

namespace {

    // A layer's bounds space and everything its unmasked sublayers cover, in that space.
    Rect subtreeExtent(const Layer& layer)
    {
        // Presented bounds, so animated layers are measured where they show.
        const Rect bounds = layer.presented("bounds", layer.bounds());
        Rect extent = bounds;
        // A masking layer clips its sublayers, so only its bounds count.
        if (layer.masksToBounds())
            return extent;
        const bool flipped = layer.isGeometryFlipped();
        for (const auto& sub : layer.sublayers()) {
            if (sub->isHidden())
                continue;
            // Each sublayer's extent is taken in its own space and placed into this one; hidden
            // sublayers add nothing.
            Rect placed = LayerRenderer::placement(*sub).applyToRect(subtreeExtent(*sub));
            // Flipped geometry mirrors sublayers within the bounds, as sublayerSpace does: with
            // bounds y 0 to 100, a sublayer at y 10 to 30 lands at y 70 to 90.
            if (flipped)
                placed = Rect { placed.minX(), bounds.minY() + bounds.maxY() - placed.maxY(), placed.width(),
                    placed.height() };
            extent = extent.united(placed);
        }
        return extent;
    }

    Path shapeOf(const Layer& layer, const Rect& bounds)
    {
        const double radius = layer.presented("cornerRadius", layer.cornerRadius());
        // Only the corners in maskedCorners are rounded.
        return radius > 0 ? Path::roundedRect(bounds, radius, layer.maskedCorners()) : Path::rect(bounds);
    }

    // Fills a layer's background (no ring) or its border (a ring inside its bounds): from the shape's
    // geometry where the painter can work out its coverage so, else as a path.
    void fillShape(qt::Painter& painter, const Layer& layer, const Rect& bounds, double radius, double ringWidth,
        const Color& color)
    {
        const qt::Rgba rgba = toRgba(color);
        const qt::RoundedRectShape geometry { { bounds.origin.x, bounds.origin.y, bounds.size.width,
                                                  bounds.size.height },
            std::max(0.0, radius), layer.maskedCorners(), ringWidth };
        // The painter's own coverage work comes first; the path below is used only when it
        // declines.
        if (painter.fillShapeReusingPixels(geometry, rgba))
            return;
        Path path = shapeOf(layer, bounds);
        if (ringWidth > 0) {
            // A border wider than half the layer covers all of it (the inset's size goes negative,
            // which width() and height() would read as a smaller hole).
            const Rect inner = bounds.standardized().insetBy(ringWidth, ringWidth);
            // Example: bounds 10 by 10 with a 6-point border inset to -2, so no hole is added and
            // the whole shape fills; otherwise the inner radius shrinks by the border width, so
            // radius 8 with a 2-point border gives 6.
            if (inner.size.width > 0 && inner.size.height > 0)
                path.addPath(radius > 0
                        ? Path::roundedRect(inner, std::max(0.0, radius - ringWidth), layer.maskedCorners())
                        : Path::rect(inner));
        }
        painter.fillPathReusingPixels(path.toPathData(), rgba, ringWidth > 0);
    }

    void drawContents(Layer& layer, GraphicsContext& context, const Rect& bounds)
    {
        const LayerContents& contents = layer.contents();
        if (std::holds_alternative<std::monostate>(contents))
            return;
        // A negative vertical scale in the current transform means larger y is higher on screen,
        // which is what yUp asks of rectForContentsGravity.
        const bool yUp = context.ctm().m22 < 0;
        if (const auto* image = std::get_if<std::shared_ptr<Image>>(&contents); image && *image) {
            const Size size = (*image)->size();
            const Rect target = rectForContentsGravity(layer.contentsGravity(), size, bounds, yUp);
            // drawInRect is given no context, so this scope makes context the one it draws into.
            GraphicsContext::CurrentScope scope(context);
            (*image)->drawInRect(target);
        } else if (const auto* cg = std::get_if<CGImageRef>(&contents); cg && *cg) {
            // Bitmap contents are sized by contentsScale: 200 by 100 pixels at scale 2 take 100 by
            // 50 points before gravity places them.
            const double scale = layer.contentsScale();
            const Size size { (*cg)->width() / scale, (*cg)->height() / scale };
            const Rect target = rectForContentsGravity(layer.contentsGravity(), size, bounds, yUp);
            context.drawBitmap((*cg)->bitmap(), target, std::nullopt, true);
        }
    }

    // A plain layer that paints one fill at most (its background or its border) and nothing else, so
    // that its opacity can go on that fill instead of an offscreen group. Subclasses may draw more.
    bool paintsOneFillAtMost(const Layer& layer)
    {
        // typeid rejects every subclass, and a delegate or contents would add drawing of their
        // own.
        if (typeid(layer) != typeid(Layer) || layer.delegate().lock()
            || !std::holds_alternative<std::monostate>(layer.contents()))
            return false;
        // Any visible sublayer would be a second thing under the opacity.
        for (const auto& sub : layer.sublayers())
            if (!sub->isHidden())
                return false;
        const bool border = layer.borderColor() && layer.presented("borderWidth", layer.borderWidth()) > 0;
        // A border over a background makes two fills that would show through each other where they
        // overlap if each carried the opacity.
        return !(border && layer.backgroundColor());
    }

    void drawLayer(Layer& layer, qt::Painter& painter, const AffineTransform& toDevice);

    // What a layer paints in its bounds space, through `toDevice`: background, clip, contents, its own
    // drawing, sublayers, border.
    void drawContent(Layer& layer, qt::Painter& painter, const AffineTransform& toDevice)
    {
        const Rect bounds = layer.presented("bounds", layer.bounds());
        const double cornerRadius = layer.presented("cornerRadius", layer.cornerRadius());
        const bool roundedMask = layer.masksToBounds() && cornerRadius > 0;
        // Backgrounds and borders repeat from frame to frame and between like layers: their coverage is
        // kept and blended again, and worked out from their geometry where it is new.
        if (auto background = layer.backgroundColor()) {
            const Color color = layer.presented("backgroundColor", *background);
            if (color.alphaComponent() > 0)
                fillShape(painter, layer, bounds, cornerRadius, 0, color);
        }
        // A rounded mask is applied by drawTree's group mask, so only a square mask clips here.
        if (layer.masksToBounds() && !roundedMask)
            painter.clipToRect({ bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height });

        {
            // The context lasts only for contents and own drawing, ending before any sublayer
            // draws.
            GraphicsContext context(painter, toDevice.m22 > 0);
            drawContents(layer, context, bounds);
            layer.drawInContext(context);
        }

        // The sublayers of a SublayerBatchDrawing layer are not walked here; visible ones are only
        // marked presented.
        const bool sublayersDrawn = !layer.sublayers().empty() && dynamic_cast<const SublayerBatchDrawing*>(&layer);
        if (sublayersDrawn) {
            for (const auto& sub : layer.sublayers())
                if (!sub->isHidden())
                    sub->markPresented();
        } else if (!layer.sublayers().empty()) {
            const AffineTransform childSpace = LayerRenderer::sublayerSpace(layer, toDevice);
            // Copies keep the walk safe from drawing code that edits the tree.
            const auto sublayers = layer.sublayers();
            for (const auto& sub : sublayers)
                drawLayer(*sub, painter, childSpace);
        }

        // The border is painted last, above contents and sublayers, as a ring inside the bounds.
        const double borderWidth = layer.presented("borderWidth", layer.borderWidth());
        if (borderWidth > 0 && layer.borderColor()) {
            const Color color = layer.presented("borderColor", *layer.borderColor());
            fillShape(painter, layer, bounds, cornerRadius, borderWidth, color);
        }
    }

    // Composites the group of a batch-drawing layer from pixels kept since the frame its key last
    // matched, drawing them first when it changed. The pixels lie on the same device pixels as the
    // group would, drawn through the same transform, so they are the group's pixels exactly. False
    // when there is nothing to keep (the group would cover no pixels).
    bool drawKeptGroup(Layer& layer, const SublayerBatchDrawing& batch, std::uint64_t key, qt::Painter& painter,
        const AffineTransform& toDevice, const Rect& deviceRect, const qt::GroupOptions& options)
    {
        // The group is limited to what the clip lets show, so kept pixels cover only that part.
        const qt::RectF clip = painter.deviceClipBounds();
        const std::optional<Rect> visible = deviceRect.intersection({ clip.x, clip.y, clip.width, clip.height });
        if (!visible || visible->isEmpty())
            return false;
        // Whole pixels, as the group would cover them.
        const double x = std::floor(visible->minX());
        const double y = std::floor(visible->minY());
        // Example: a visible span from x 10.4 to 50.2 gives pixels starting at x 10 with a width
        // of 41.
        const qt::RectF pixels { x, y, std::ceil(visible->maxX()) - x, std::ceil(visible->maxY()) - y };
        auto& kept = batch.keptGroup();
        qt::Bitmap drawn;
        // Kept pixels are reused only when the key, the transform and the pixel rectangle all
        // match; any difference, including a changed clip, draws them again.
        if (!kept || kept->key != key || kept->toDevice != toDevice || kept->pixels.x != pixels.x
            || kept->pixels.y != pixels.y || kept->pixels.width != pixels.width
            || kept->pixels.height != pixels.height) {
            kept.reset();
            // Drawn offscreen without opacity, mask or shadow; those come from the group options
            // when the bitmap is composited below.
            drawn = qt::Bitmap(int(pixels.width), int(pixels.height));
            if (drawn.isNull())
                return false;
            {
                qt::Painter offscreen(drawn);
                // Shifting by the pixel origin makes device pixel (x, y) land at the bitmap's (0,
                // 0).
                const AffineTransform toImage = toDevice.concatenating(AffineTransform::translation(-x, -y));
                offscreen.setTransform(toQtTransform(toImage));
                drawContent(layer, offscreen, toImage);
            }
            // Drawing code that changed what the key covers is drawn again next frame.
            if (batch.drawingKey() == key)
                kept = SublayerBatchDrawing::KeptGroup { key, toDevice, pixels, drawn, layerSubtreeChanges(layer) };
        } else {
            // Reuse skips drawContent, which is what marks the sublayers, so marking is done here
            // instead.
            drawn = kept->image;
            // Marked when drawn; walked again only when the sublayers may have changed since.
            if (const std::uint64_t changes = layerSubtreeChanges(layer); changes != kept->markedAt) {
                for (const auto& sub : layer.sublayers())
                    if (!sub->isHidden())
                        sub->markPresented();
                kept->markedAt = changes;
            }
        }
        // The bitmap is already in device pixels, so the transform is reset and the group's
        // opacity, mask and shadow apply to it as to freshly drawn content.
        painter.beginGroup(pixels);
        painter.setTransform({});
        painter.drawBitmap(drawn, pixels);
        painter.endGroup(options);
        return true;
    }

    void drawTree(Layer& layer, qt::Painter& painter, const AffineTransform& toDevice)
    {
        const Rect bounds = layer.presented("bounds", layer.bounds());
        const double opacity = std::clamp(layer.presented("opacity", double(layer.opacity())), 0.0, 1.0);
        const double cornerRadius = layer.presented("cornerRadius", layer.cornerRadius());
        const bool roundedMask = layer.masksToBounds() && cornerRadius > 0;
        const double shadowOpacity = layer.presented("shadowOpacity", double(layer.shadowOpacity()));
        // Masking to bounds cuts the shadow away, as it lies outside them.
        const bool shadow = shadowOpacity > 0 && !layer.masksToBounds();
        // Opacity goes onto the single fill only when no group is needed for a mask or a shadow.
        const bool opacityOnFill = opacity < 1 && !roundedMask && !shadow && paintsOneFillAtMost(layer);
        // Fractional opacity that can't go on a fill, a rounded mask or a shadow each forces an
        // offscreen group composited as one.
        const bool group = (opacity < 1 && !opacityOnFill) || roundedMask || shadow;

        // Built only when a group is composited.
        auto groupOptions = [&] {
            qt::GroupOptions options;
            options.opacity = opacity;
            if (roundedMask) {
                options.mask = shapeOf(layer, bounds).toPathData();
                options.maskTransform = toQtTransform(toDevice);
            }
            if (shadow) {
                const double scale = std::hypot(toDevice.m11, toDevice.m12);
                const Size offset = layer.presented("shadowOffset", layer.shadowOffset());
                const Size deviceOffset = toDevice.applyToSize(offset);
                Color color = layer.presented("shadowColor", layer.shadowColor());
                // Shadow opacity scales the color's alpha: black at alpha 1 with shadowOpacity 0.5
                // casts at alpha 0.5.
                color = color.withAlphaComponent(color.alphaComponent() * std::clamp(shadowOpacity, 0.0, 1.0));
                // The blur radius is scaled to device pixels, and the offset is mapped through
                // toDevice so that a y-up offset flips with the transform.
                options.shadow
                    = qt::GroupShadow { toRgba(color), layer.presented("shadowRadius", layer.shadowRadius()) * scale,
                          deviceOffset.width, deviceOffset.height };
            }
            return options;
        };
        // A batch-drawing layer may let its group's pixels be kept between frames.
        const SublayerBatchDrawing* batch
            = group && !layer.sublayers().empty() ? dynamic_cast<const SublayerBatchDrawing*>(&layer) : nullptr;
        // A batch layer with no drawingKey is drawn as an ordinary group.
        const std::optional<std::uint64_t> key = batch ? batch->drawingKey() : std::nullopt;

        // save and restore bracket the transform and opacity changes, including on the early
        // return after a kept group.
        painter.save();
        painter.setTransform(toQtTransform(toDevice));
        if (opacityOnFill)
            painter.setOpacity(painter.opacity() * opacity);
        if (group) {
            // The group is sized to the whole subtree in device space, not only the bounds.
            Rect deviceRect = toDevice.applyToRect(subtreeExtent(layer));
            if (shadow) {
                // The shadow widens the group: radius 3 at scale 2 with offset (0, -3) gives 12 +
                // 6 + 2 = 20 pixels on each side.
                const double margin = layer.shadowRadius() * 2 * std::hypot(toDevice.m11, toDevice.m12)
                    + std::hypot(layer.shadowOffset().width, layer.shadowOffset().height) * 2 + 2;
                deviceRect = deviceRect.insetBy(-margin, -margin);
            }
            const qt::RectF deviceBounds { deviceRect.minX(), deviceRect.minY(), deviceRect.width(),
                deviceRect.height() };
            // When the kept path can't be used, as when nothing of the group shows, drawing falls
            // back to an ordinary group.
            if (key && drawKeptGroup(layer, *batch, *key, painter, toDevice, deviceRect, groupOptions())) {
                painter.restore();
                return;
            }
            painter.beginGroup(deviceBounds);
        }

        drawContent(layer, painter, toDevice);

        if (group)
            painter.endGroup(groupOptions());
        painter.restore();
    }

    void drawLayer(Layer& layer, qt::Painter& painter, const AffineTransform& parentSpace)
    {
        if (layer.isHidden())
            return;
        // Marked even when fully transparent, as long as the layer is not hidden.
        layer.markPresented();
        if (layer.presented("opacity", double(layer.opacity())) <= 0)
            return;
        // The layer's placement comes before its parent's space, the same order
        // LayerDamage::toDevice uses.
        drawTree(layer, painter, LayerRenderer::placement(layer).concatenating(parentSpace));
    }

} // namespace

namespace {

    // The pixel size render gives the root's bounds at `scale`.
    std::pair<int, int> renderedSize(const Rect& bounds, double scale)
    {
        // The tiny tolerance keeps a product that rounds just above a whole number from gaining a
        // pixel: 100.5 at scale 2 gives 201, and 201.0000000001 also gives 201.
        return { static_cast<int>(std::ceil(bounds.width() * scale - 1e-9)),
            static_cast<int>(std::ceil(bounds.height() * scale - 1e-9)) };
    }

    void drawRoot(qt::Bitmap& bitmap, Layer& root, const Rect& bounds, double scale)
    {
        qt::Painter painter(bitmap);
        // The root's bounds space is y-up: its maximum-y edge is the top row.
        const AffineTransform toDevice { scale, 0, 0, -scale, -bounds.minX() * scale, bounds.maxY() * scale };
        if (!root.isHidden()) {
            root.markPresented();
            drawTree(root, painter, toDevice);
        }
    }

} // namespace

qt::Bitmap LayerRenderer::render(Layer& root, double scale, std::optional<Color> background)
{
    // Standardized so that a negative size still yields positive pixel sizes.
    const Rect bounds = root.presented("bounds", root.bounds()).standardized();
    const auto [width, height] = renderedSize(bounds, scale);
    qt::Bitmap bitmap(width, height);
    // An empty or failed bitmap is returned as it is.
    if (bitmap.isNull())
        return bitmap;
    if (background)
        bitmap.fill(toRgba(*background));
    drawRoot(bitmap, root, bounds, scale);
    return bitmap;
}

bool LayerRenderer::renderInto(qt::Bitmap& bitmap, Layer& root, double scale)
{
    const Rect bounds = root.presented("bounds", root.bounds()).standardized();
    // The bitmap is reused only when its size is exactly what render would make; otherwise the
    // caller must make a new one.
    if (bitmap.isNull() || renderedSize(bounds, scale) != std::pair(bitmap.width(), bitmap.height()))
        return false;
    // Cleared to zero pixels before drawing.
    bitmap.fill({});
    drawRoot(bitmap, root, bounds, scale);
    return true;
}

qt::Bitmap LayerRenderer::renderStacked(
    const std::vector<std::pair<Layer*, Point>>& roots, Size size, double scale, std::optional<Color> background)
{
    qt::Bitmap bitmap(static_cast<int>(std::ceil(size.width * scale - 1e-9)),
        static_cast<int>(std::ceil(size.height * scale - 1e-9)));
    if (bitmap.isNull())
        return bitmap;
    if (background)
        bitmap.fill(toRgba(*background));
    qt::Painter painter(bitmap);
    // Later roots draw over earlier ones.
    for (auto& [root, origin] : roots) {
        if (!root || root->isHidden())
            continue;
        // Origins are y-up from the picture's bottom: with a 300-point-high picture, origin (10,
        // 20), bounds (0, 0, 100, 50) and scale 1, the root's top lands on row 230 and its bottom
        // on row 280.
        const Rect bounds = root->presented("bounds", root->bounds()).standardized();
        // Each root's bounds space is y-up, placed at its origin in the picture.
        const AffineTransform toDevice { scale, 0, 0, -scale, (origin.x - bounds.minX()) * scale,
            (size.height - origin.y - bounds.height() + bounds.maxY()) * scale };
        root->markPresented();
        drawTree(*root, painter, toDevice);
    }
    return bitmap;
}

AffineTransform LayerRenderer::stackedTransform(const Layer& root, Point origin, Size size, double scale)
{
    // The same transform renderStacked builds, so partial redraws line up with full pictures.
    const Rect bounds = root.presented("bounds", root.bounds()).standardized();
    return { scale, 0, 0, -scale, (origin.x - bounds.minX()) * scale,
        (size.height - origin.y - bounds.height() + bounds.maxY()) * scale };
}

void LayerRenderer::redrawStacked(qt::Bitmap& bitmap, const std::vector<std::pair<Layer*, Point>>& roots, Size size,
    double scale, std::optional<Color> background, const std::vector<Rect>& deviceRects)
{
    if (bitmap.isNull() || deviceRects.empty())
        return;
    // The background's pixel exactly as a full picture's fill writes it.
    std::uint32_t fill = 0;
    // Filling a one-pixel bitmap gives the stored pixel value in the bitmap's own format; with no
    // background the refill is zero.
    if (background) {
        qt::Bitmap one(1, 1);
        one.fill(toRgba(*background));
        fill = one.pixel(0, 0);
    }
    std::vector<qt::RectF> limit;
    for (const Rect& rect : deviceRects) {
        // Clamped to the bitmap and snapped outward: (-3.5, 10.2, 20, 5) on a 100-pixel-wide
        // bitmap refills x 0 to 17 and y 10 to 16.
        const int x0 = std::clamp(int(std::floor(rect.minX())), 0, bitmap.width());
        const int y0 = std::clamp(int(std::floor(rect.minY())), 0, bitmap.height());
        const int x1 = std::clamp(int(std::ceil(rect.maxX())), 0, bitmap.width());
        const int y1 = std::clamp(int(std::ceil(rect.maxY())), 0, bitmap.height());
        if (x1 <= x0 || y1 <= y0)
            continue;
        const int stride = bitmap.bytesPerRow();
        std::uint8_t* bits = bitmap.mutableBits();
        // Rows are written directly as 32-bit pixels, replacing rather than blending, so old
        // drawing in the rectangle is gone before the redraw.
        for (int y = y0; y < y1; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(bits + std::ptrdiff_t(y) * stride) + x0, x1 - x0, fill);
        limit.push_back({ double(x0), double(y0), double(x1 - x0), double(y1 - y0) });
    }
    if (limit.empty())
        return;
    qt::Painter painter(bitmap);
    // Limiting the painter keeps the full walk of every root from touching pixels outside the
    // refilled rectangles.
    painter.limitTo(limit);
    for (auto& [root, origin] : roots) {
        if (!root || root->isHidden())
            continue;
        root->markPresented();
        drawTree(*root, painter, stackedTransform(*root, origin, size, scale));
    }
}

CGImageRef LayerRenderer::renderImage(Layer& root, double scale)
{
    qt::Bitmap bitmap = render(root, scale);
    if (bitmap.isNull())
        return nullptr;
    // The bitmap moves into a shared image; a failed render gives nullptr.
    return std::make_shared<const CGImage>(std::move(bitmap));
}

void LayerRenderer::renderInContext(Layer& layer, GraphicsContext& context)
{
    if (layer.isHidden())
        return;
    layer.markPresented();
    // The context's current transform serves as the device transform, so the layer's bounds space
    // is the context's user space and its own placement is not applied.
    drawTree(layer, context.painter(), context.ctm());
}

AffineTransform LayerRenderer::placement(const Layer& layer)
{
    const Rect bounds = layer.presented("bounds", layer.bounds());
    const Point position = layer.presented("position", layer.position());
    const Point anchor = layer.presented("anchorPoint", layer.anchorPoint());
    // Example: bounds (0, 0, 100, 40), anchor (0.5, 0.5), position (200, 100) and no transform
    // give a pivot of (50, 20), so bounds corner (0, 0) lands at (150, 80).
    const Point pivot { bounds.origin.x + anchor.x * bounds.size.width,
        bounds.origin.y + anchor.y * bounds.size.height };
    // Moving the pivot to the origin first makes the layer's transform scale and rotate about the
    // anchor point.
    return AffineTransform::translation(-pivot.x, -pivot.y)
        .concatenating(layer.transform())
        .concatenating(AffineTransform::translation(position.x, position.y));
}

AffineTransform LayerRenderer::sublayerSpace(const Layer& layer, const AffineTransform& toDevice)
{
    if (!layer.isGeometryFlipped())
        return toDevice;
    const Rect bounds = layer.presented("bounds", layer.bounds());
    // Flipping maps y to minY + maxY - y before the device transform: with bounds y 0 to 100, y 10
    // becomes 90.
    return AffineTransform { 1, 0, 0, -1, 0, bounds.minY() + bounds.maxY() }.concatenating(toDevice);
}

} // namespace platform
