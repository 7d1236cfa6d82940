/*
 * Puts the grid layer under the view's own layer at the view's size and keeps it sized with the
 * view. The named values are only stored, each label unique regardless of letter case.
 */
#include "VURIV/Views/RadarChart/RadarChartView.hpp"

#include "Platform/Foundation/TextOperations.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

RadarChartView::RadarChartView(const Rect& frame)
    : View(frame)
    , m_chartLayer(std::make_shared<RadarChartLayer>())
{
    initialize();
}

RadarChartView::RadarChartView(const Coder& coder)
    : View(coder)
    , m_chartLayer(std::make_shared<RadarChartLayer>())
{
    initialize();
}

void RadarChartView::initialize()
{
    setWantsLayer(true);
    layer()->addSublayer(m_chartLayer);
    m_chartLayer->setFrameSize(frame().size);
}

void RadarChartView::addPoint(const std::string& name, double value)
{
    // With "Speed" stored, addPoint("speed", 3) logs an error and leaves the data unchanged.
    const bool exists = std::any_of(m_data.begin(), m_data.end(),
        [&](const ChartPoint& point) { return caseInsensitiveCompare(point.label, name) == 0; });
    if (exists) {
        Log::error("Label already exists:", name);
        return;
    }
    m_data.push_back({ name, value });
}

void RadarChartView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    if (m_chartLayer)
        m_chartLayer->setFrameSize(frame().size);
}

} // namespace VURIV
