#pragma once

namespace platform {

// Marks a layer whose drawInContext also draws its sublayers, as one batch where a layer each would
// cost too much (thousands of markers); the renderer then leaves them to it and only marks them shown.
// A separate type keeps Layer's interface, which nearly every file includes, as it is.
class SublayerBatchDrawing {
public:
    virtual ~SublayerBatchDrawing() = default;
};

} // namespace platform
