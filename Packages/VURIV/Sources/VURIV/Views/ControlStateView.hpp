#pragma once

#include "VURIV/Layers/MUVStateBackgroundLayer.hpp"

#include "Platform/AppKit/View.hpp"

#include <memory>

namespace VURIV {

// A view painted by a state background layer, for controls built from plain views: the owner
// switches the look by setting the layer's state. Main thread only.
class ControlStateView : public platform::View {
public:
    explicit ControlStateView(const platform::Rect& frame = {});
    explicit ControlStateView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ControlStateView"; }

    const std::shared_ptr<MUVStateBackgroundLayer>& backgroundLayer() const { return m_backgroundLayer; }

private:
    void initialize();

    std::shared_ptr<MUVStateBackgroundLayer> m_backgroundLayer;
};

} // namespace VURIV
