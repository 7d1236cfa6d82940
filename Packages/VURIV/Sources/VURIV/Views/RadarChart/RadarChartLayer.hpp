#pragma once

#include "Platform/Graphics/Path.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"

#include <vector>

namespace VURIV {

// The ring grid of a radar chart: four concentric ellipses inset by 0, 25, 50 and 75 points from the
// layer's frame, filled as one area and stroked. `data` is kept, not drawn. Main thread only.
class RadarChartLayer : public platform::ShapeLayer {
public:
    RadarChartLayer();
    // The presentation copy keeps the values.
    explicit RadarChartLayer(const platform::Layer& other);

    const std::vector<double>& data() const { return m_data; }
    void setData(std::vector<double> data) { m_data = std::move(data); }

    // Every frame change makes the rings again.
    void setFrame(const platform::Rect& frame) override;
    // Resizes, origin kept, and makes the rings again even when the size is already that.
    void setFrameSize(platform::Size size);
    // The rings for the current frame; an inset that leaves no area adds no ring.
    platform::Path gridPath() const;

private:
    void initialize();

    std::vector<double> m_data;
};

} // namespace VURIV
