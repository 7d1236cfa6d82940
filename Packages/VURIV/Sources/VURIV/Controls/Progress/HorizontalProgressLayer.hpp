#pragma once

#include "Platform/Graphics/Color.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"

#include <memory>

namespace VURIV {

// A thin capsule track with a gradient bar inside whose width is the progress fraction of the
// track's width. The track does not animate its own changes; the bar is a plain gradient layer and
// does. Main thread only.
class HorizontalProgressLayer : public QRVKUI::ActionCALayer {
public:
    HorizontalProgressLayer();
    // Copies nothing from the other layer.
    explicit HorizontalProgressLayer(const platform::Layer& other);

    virtual const platform::Color& activeColor() const { return m_activeColor; }
    // Recolours the bar: the colour darkened by 0.4, then the colour.
    virtual void setActiveColor(platform::Color color);
    virtual double progress() const { return m_progress; }
    // Equal values (before clamping) are ignored; stored within 0…1.
    virtual void setProgress(double progress);

    // A new size makes the track a capsule and gives the bar the track's height and radius; the
    // bar's width follows the progress at the new width.
    virtual void setFrameSize(platform::Size size);

    const std::shared_ptr<platform::GradientLayer>& activeLayer() const { return m_activeLayer; }

private:
    void initialize();
    void updateBarWidth();

    std::shared_ptr<platform::GradientLayer> m_activeLayer;
    platform::Color m_activeColor;
    double m_progress = 0;
};

} // namespace VURIV
