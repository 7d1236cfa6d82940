/*
 * Adds layer helpers for opacity fades and pulses, centring against the superlayer, frame edits,
 * drawing a layer into a bitmap image, and spreading a contents scale down a layer tree. The fades
 * add an explicit animation under the "opacity" key and then set the model value with actions
 * disabled. All of these act on the layer passed in.
 */
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Graphics/LayerRenderer.hpp"

#include <cmath>
#include <limits>

namespace QRVKUtils {

using namespace platform;

namespace {

    // This builds a fresh animation with the from, to and duration values; the callers add extra
    // settings such as autoreverse and repeat.
    std::shared_ptr<BasicAnimation> opacityAnimation(double from, double to, double duration)
    {
        auto animation = BasicAnimation::make();
        animation->fromValue = from;
        animation->toValue = to;
        animation->duration = duration;
        return animation;
    }

} // namespace

void opacityFadeIn(Layer& layer, double duration)
{
    // The explicit animation is added before the model value changes. The change then happens
    // inside a transaction scope with actions disabled, so the layer ends at 1 once the animation
    // is removed.
    layer.addAnimation(opacityAnimation(0.0, 1.0, duration), "opacity");
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    layer.setOpacity(1.0f);
}

void opacityFadeOut(Layer& layer, double duration)
{
    layer.addAnimation(opacityAnimation(1.0, 0.0, duration), "opacity");
    Transaction::Scope transaction;
    Transaction::setDisableActions(true);
    layer.setOpacity(0.0f);
}

void opacityPulse(Layer& layer, double duration)
{
    auto animation = opacityAnimation(1.0, 0.3, duration);
    animation->autoreverses = true;
    // An infinite repeat count keeps the pulse running until something replaces or removes the
    // "opacity" animation.
    animation->repeatCount = std::numeric_limits<float>::infinity();
    layer.addAnimation(animation, "opacity");
}

void centerInSuperlayer(Layer& layer)
{
    auto superlayer = layer.superlayer();
    if (!superlayer)
        return;
    // Only the superlayer's size is used, not its origin. For example, an outer frame of 200×100
    // and a frame of 50×20 give the origin (75, 40).
    const Rect outer = superlayer->frame();
    const Rect frame = layer.frame();
    layer.setFrame({ outer.width() * 0.5 - frame.width() * 0.5, outer.height() * 0.5 - frame.height() * 0.5,
        frame.size.width, frame.size.height });
}

void centerVerticalInSuperlayer(Layer& layer)
{
    auto superlayer = layer.superlayer();
    if (!superlayer)
        return;
    const Rect frame = layer.frame();
    layer.setFrame({ frame.origin.x, superlayer->frame().height() * 0.5 - frame.height() * 0.5, frame.size.width,
        frame.size.height });
}

void centerHorizontalInSuperlayer(Layer& layer, bool allowSubpixelValues)
{
    auto superlayer = layer.superlayer();
    if (!superlayer)
        return;
    const Rect frame = layer.frame();
    double x = superlayer->frame().width() * 0.5 - frame.width() * 0.5;
    double y = frame.origin.y;
    if (!allowSubpixelValues) {
        // trunc rounds toward zero, so 75.5 becomes 75 and -2.5 becomes -2.
        x = std::trunc(x);
        y = std::trunc(y);
    }
    layer.setFrame({ x, y, frame.size.width, frame.size.height });
}

void setFrameWidth(Layer& layer, double width)
{
    // This goes through setFrameSize, so an unchanged size also skips setFrame.
    setFrameSize(layer, { width, layer.frame().height() });
}
void setFrameHeight(Layer& layer, double height)
{
    setFrameSize(layer, { layer.frame().width(), height });
}

void setFrameSize(Layer& layer, Size size)
{
    const Rect frame = layer.frame();
    // Exact comparison: when the size is unchanged, setFrame is not called at all.
    if (frame.width() == size.width && frame.height() == size.height)
        return;
    layer.setFrame({ frame.origin, size });
}

void setFrameOrigin(Layer& layer, Point point)
{
    const Rect frame = layer.frame();
    if (frame.origin.x == point.x && frame.origin.y == point.y)
        return;
    layer.setFrame({ point, frame.size });
}

CGImageRef rasterize(
    Layer& layer, std::optional<Size> size, bool shouldAntialias, ImageInterpolation imageInterpolation)
{
    // For example, a size of 100.7×50.2 gives a 100×50 bitmap. A NaN or infinite side becomes 0,
    // and anything under one pixel or over the pixel limit leaves the bitmap null.
    const Size s = size.value_or(Size { layer.frame().width(), layer.frame().height() });
    // Sizes that are not finite or that no bitmap can hold give no bitmap rather than a wild one.
    const double w = std::isfinite(s.width) ? std::trunc(s.width) : 0;
    const double h = std::isfinite(s.height) ? std::trunc(s.height) : 0;
    qt::Bitmap bitmap;
    if (w >= 1 && h >= 1 && w * h <= double(qt::maximumBitmapPixels))
        bitmap = qt::Bitmap(static_cast<int>(w), static_cast<int>(h));
    if (bitmap.isNull()) {
        QRVKUtils::Log::error("Failed to make context");
        return nullptr;
    }
    {
        // The context lives in its own block, so drawing finishes and the context is gone before
        // the bitmap is moved into the image.
        GraphicsContext context(bitmap, 1, false);
        context.setImageInterpolation(imageInterpolation);
        context.setShouldAntialias(shouldAntialias);
        layer.renderInContext(context);
    }
    return std::make_shared<const CGImage>(std::move(bitmap));
}

void updateRecursive(Layer& layer, double contentsScale)
{
    layer.setContentsScale(contentsScale);
    // The loop runs over a local copy of the sublayer list, and each subtree is finished before
    // the next sibling starts.
    const auto sublayers = layer.sublayers();
    for (const auto& sublayer : sublayers)
        updateRecursive(*sublayer, contentsScale);
}

} // namespace QRVKUtils
