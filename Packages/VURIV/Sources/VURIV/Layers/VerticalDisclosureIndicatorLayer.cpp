#include "VURIV/Layers/VerticalDisclosureIndicatorLayer.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

namespace VURIV {

using namespace platform;
using MUVUtils::MUVColor;

VerticalDisclosureIndicatorLayer::VerticalDisclosureIndicatorLayer()
    : m_colors(std::make_shared<MUVComponentColor>())
{
    initialize();
}

void VerticalDisclosureIndicatorLayer::initialize()
{
    QRVKUtils::setFrameSize(*this, { 8, 4 });
    setLineWidth(1);
    setFillColor(std::nullopt);
    setBackgroundColor(std::nullopt);
    m_colors->set(
        QRVKUI::ComponentColor::Key::stroke, QRVKUI::SelectedColor(MUVColor::secondaryColor(), MUVColor::gray()));
    updatePath();
}

void VerticalDisclosureIndicatorLayer::setFrame(const Rect& frame)
{
    ActionCAShapeLayer::setFrame(frame);
    updatePath();
}

// The layers here have no transform; a chevron turned over is drawn mirrored in its own bounds,
// which looks the same as a scale of −1 in y about the centre.
void VerticalDisclosureIndicatorLayer::updatePath()
{
    const double w = bounds().width();
    const double h = bounds().height();
    const double tip = m_flipped ? h : 0;
    const double ends = m_flipped ? 0 : h;
    Path path;
    path.moveTo({ 0, ends });
    path.lineTo({ w * 0.5, tip });
    path.lineTo({ w, ends });
    path.moveTo({ w, ends });
    path.closeSubpath();
    setPath(std::move(path));
}

void VerticalDisclosureIndicatorLayer::setState(ControlStateValue state)
{
    m_state = state;
    const bool on = state == ControlStateValue::on;
    if (m_flipOnStateChange && m_flipped != on) {
        m_flipped = on;
        updatePath();
    }
    setStrokeColor(m_colors->get(QRVKUI::ComponentColor::Key::stroke).forState(on));
}

} // namespace VURIV
