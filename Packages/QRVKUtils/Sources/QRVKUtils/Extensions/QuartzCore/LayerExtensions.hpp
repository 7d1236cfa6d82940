#pragma once

#include "Platform/Graphics/CGImage.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Layer.hpp"

#include <optional>

// Operations the kit adds to layers: fades, centring, frame setters that skip unchanged values,
// rasterising and contents-scale propagation. Main thread only.
namespace QRVKUtils {

// Opacity from 0 to 1 under the animation key "opacity"; the model opacity becomes 1.
void opacityFadeIn(platform::Layer& layer, double duration);
// Opacity from 1 to 0 under "opacity"; the model opacity becomes 0.
void opacityFadeOut(platform::Layer& layer, double duration);
// Endless opacity 1 → 0.3 and back under "opacity", each half lasting `duration`; model unchanged.
void opacityPulse(platform::Layer& layer, double duration);

// Centres the frame in the superlayer's frame size (size kept); nothing without a superlayer.
void centerInSuperlayer(platform::Layer& layer);
void centerVerticalInSuperlayer(platform::Layer& layer);
// Without subpixel values the new x and the current y are truncated toward zero.
void centerHorizontalInSuperlayer(platform::Layer& layer, bool allowSubpixelValues);

// Frame setters through setFrame; setFrameSize and setFrameOrigin do nothing for the current value.
void setFrameWidth(platform::Layer& layer, double width);
void setFrameHeight(platform::Layer& layer, double height);
void setFrameSize(platform::Layer& layer, platform::Size size);
void setFrameOrigin(platform::Layer& layer, platform::Point point);

// The layer drawn into a new bitmap of `size` (the frame size when absent), one pixel per point,
// sizes truncated to whole pixels. Nothing (with the error entry "Failed to make context") when no
// bitmap can be made.
platform::CGImageRef rasterize(platform::Layer& layer, std::optional<platform::Size> size, bool shouldAntialias,
    platform::ImageInterpolation imageInterpolation);

// Sets contentsScale on the layer, then on each sublayer's tree in order.
void updateRecursive(platform::Layer& layer, double contentsScale);

} // namespace QRVKUtils
