/*
 * Gives a layer control a rounded, faintly filled background and a border that shows only while
 * focused. Every constructor ends in initialize, and each colour change goes through updateColors,
 * which paints from the shared colour set.
 */
#include "VURIV/Views/BorderedBackgroundView.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;

BorderedBackgroundView::BorderedBackgroundView()
    : BorderedBackgroundView(Rect())
{
}

BorderedBackgroundView::BorderedBackgroundView(const Rect& frame)
    : LayerControl(frame)
    , m_colors(std::make_shared<MUVComponentColor>())
{
    initialize();
}

BorderedBackgroundView::BorderedBackgroundView(const Coder& coder)
    : LayerControl(coder)
    , m_colors(std::make_shared<MUVComponentColor>())
{
    initialize();
}

// The constructors call this, so updateColors and setIsFocused run this class's versions here, not
// a subclass's overrides. setIsFocused(false) leaves the border at width 0.
void BorderedBackgroundView::initialize()
{
    setCornerRadius(UIConstants::componentCornerRadiusRegular);
    auto background = m_colors->get(Key::background);
    background.unselected = MUVUtils::MUVColor::componentBackgroundColor();
    m_colors->set(Key::background, background);
    updateColors();
    setIsFocused(false);
}

void BorderedBackgroundView::setColors(std::shared_ptr<QRVKUI::ComponentColor> colors)
{
    // A null set is ignored, so m_colors is never null.
    if (!colors)
        return;
    m_colors = std::move(colors);
    updateColors();
}

void BorderedBackgroundView::setIsFocused(bool focused)
{
    m_isFocused = focused;
    if (auto layer = this->layer())
        layer->setBorderWidth(focused ? 1 : 0);
}

void BorderedBackgroundView::updateColors()
{
    setBackgroundColor(m_colors->get(Key::background).unselected);
    if (auto layer = this->layer())
        layer->setBorderColor(m_colors->get(Key::stroke).selected.withAlphaComponent(0.6));
}

} // namespace VURIV
