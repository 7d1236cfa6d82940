#pragma once

#include "QRVKUI/Definitions/DraggableObject.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"

namespace platform {
class Coder;
}

namespace QRVKUI {

// A soft white glow along the left or right edge of a box, strongest at that edge, with the box's
// corners on that side rounded. Implicit animations off except for "colors". There is no default
// constructor: a glow always names its side.
class EdgeGlowLayer : public ActionCAGradientLayer {
public:
    explicit EdgeGlowLayer(ResizeSide side);
    // Copying from another layer and decoding are not supported: they log and give a left-side
    // layer that has not been set up.
    explicit EdgeGlowLayer(const platform::Layer& other);
    explicit EdgeGlowLayer(const platform::Coder& coder);
    EdgeGlowLayer(const EdgeGlowLayer& other) = default;

    virtual ResizeSide side() const { return m_side; }

private:
    void setUp();

    ResizeSide m_side = ResizeSide::left;
};

} // namespace QRVKUI
