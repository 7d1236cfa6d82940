/*
 * Backs a plain view with a state background layer whose unselected background is the button
 * colour at half alpha, starting in the off state.
 */
#include "VURIV/Views/ControlStateView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

namespace VURIV {

using namespace platform;
using QRVKUI::ComponentColor;

ControlStateView::ControlStateView(const Rect& frame)
    : View(frame)
    , m_backgroundLayer(std::make_shared<MUVStateBackgroundLayer>())
{
    initialize();
}

ControlStateView::ControlStateView(const Coder& coder)
    : View(coder)
    , m_backgroundLayer(std::make_shared<MUVStateBackgroundLayer>())
{
    initialize();
}

void ControlStateView::initialize()
{
    setWantsLayer(true);
    setLayer(m_backgroundLayer);
    // The colour set is read, its background entry changed, and the set handed back through
    // setColors.
    auto colors = m_backgroundLayer->colors();
    auto background = colors->get(ComponentColor::Key::background);
    background.unselected = MUVUtils::MUVColor::buttonColor().withAlphaComponent(0.5);
    colors->set(ComponentColor::Key::background, background);
    m_backgroundLayer->setColors(colors);
    m_backgroundLayer->setState(ControlStateValue::off);
}

} // namespace VURIV
