#pragma once

#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <cstdint>
#include <optional>

namespace platform {

// Marks a layer whose drawInContext also draws its sublayers, as one batch where a layer each would
// cost too much (thousands of markers); the renderer then leaves them to it and only marks them shown.
// A separate type keeps Layer's interface, which nearly every file includes, as it is.
class SublayerBatchDrawing {
public:
    virtual ~SublayerBatchDrawing() = default;

    // A value that changes whenever anything the layer draws changes (its own drawing and its
    // sublayers', as shown now). While it stays the same, a layer drawn through an offscreen group
    // (opacity, mask, shadow) has the group's pixels from the last frame composited again instead of
    // drawing thousands of sublayers each frame. Nothing: drawn every time.
    virtual std::optional<std::uint64_t> drawingKey() const { return std::nullopt; }

    // The last group the renderer drew for the layer, with what it depends on.
    struct KeptGroup {
        std::uint64_t key = 0;
        AffineTransform toDevice;
        qt::RectF pixels;
        qt::Bitmap image;
        // The count of changes under the layer when its sublayers were last marked shown.
        std::uint64_t markedAt = 0;
    };
    std::optional<KeptGroup>& keptGroup() const { return m_keptGroup; }

private:
    mutable std::optional<KeptGroup> m_keptGroup;
};

} // namespace platform
