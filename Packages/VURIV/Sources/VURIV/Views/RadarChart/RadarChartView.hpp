#pragma once

#include "VURIV/Views/RadarChart/RadarChartLayer.hpp"

#include "Platform/AppKit/View.hpp"

#include <memory>
#include <string>
#include <vector>

namespace VURIV {

// One named value of a radar chart.
struct ChartPoint {
    std::string label;
    double value = 0;
};

// A radar chart of which only the ring grid is drawn; the named values are collected for a later
// plot. Main thread only.
class RadarChartView : public platform::View {
public:
    explicit RadarChartView(const platform::Rect& frame = {});
    explicit RadarChartView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.RadarChartView"; }

    const std::shared_ptr<RadarChartLayer>& chartLayer() const { return m_chartLayer; }
    const std::vector<ChartPoint>& data() const { return m_data; }

    // Appends the value unless a point of that label exists, whatever its letter case (logged).
    void addPoint(const std::string& name, double value);

    void setFrameSize(const platform::Size& size) override;

private:
    void initialize();

    std::shared_ptr<RadarChartLayer> m_chartLayer;
    std::vector<ChartPoint> m_data;
};

} // namespace VURIV
