/*
 * Each constructor ends in initialize, which clips, sets radius 8 and state off, paints from the
 * colour set and sets the border width to 0. setColors and setState each store their value and
 * then repaint through updateColors.
 */
#include "QRVKUI/Layers/StateBackgroundLayer.hpp"

namespace QRVKUI {

using platform::ControlStateValue;

StateBackgroundLayer::StateBackgroundLayer()
{
    initialize();
}

StateBackgroundLayer::StateBackgroundLayer(const platform::Layer& other)
    : ActionCALayer(other)
{
    initialize();
}

StateBackgroundLayer::StateBackgroundLayer(const StateBackgroundLayer& other)
    : ActionCALayer(static_cast<const platform::Layer&>(other))
{
    initialize();
}

void StateBackgroundLayer::initialize()
{
    setMasksToBounds(true);
    setCornerRadius(8);
    m_state = ControlStateValue::off;
    updateColors();
    setBorderWidth(0);
}

void StateBackgroundLayer::setColors(std::shared_ptr<ComponentColor> colors)
{
    // A null set is replaced by a new default set, so updateColors can always dereference
    // m_colors.
    m_colors = colors ? std::move(colors) : std::make_shared<ComponentColor>();
    updateColors();
}

void StateBackgroundLayer::setState(ControlStateValue state)
{
    m_state = state;
    updateColors();
}

double StateBackgroundLayer::cornerRadius() const
{
    double radius = ActionCALayer::cornerRadius();
    // Example: a stored radius of 8 gives 8 for widths of 16 and more, and 0 for narrower bounds.
    return 2 * radius <= bounds().size.width ? radius : 0;
}

void StateBackgroundLayer::updateColors()
{
    bool selected = m_state == ControlStateValue::on;
    setBackgroundColor(m_colors->get(ComponentColor::Key::background).forState(selected));
    setBorderColor(m_colors->get(ComponentColor::Key::stroke).forState(selected));
}

} // namespace QRVKUI
