#pragma once

#include "Platform/Graphics/Layer.hpp"

#include <memory>

namespace platform::testing {

// A plain layer of one colour at `frame`.
inline std::shared_ptr<Layer> box(const Rect& frame, Color color)
{
    auto layer = Layer::make();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

} // namespace platform::testing
