/*
 * Shows a container's focus on its layer: the border width and, when enabled, the background
 * colour follow a flag its owner sets. Each setter stores its value and calls updateUI, which
 * recomputes both from the current fields. The colour set can be replaced, but the border colour
 * is fixed once at construction. The decoding constructor applies stored values after initialize,
 * so they pass through the same setters as code would.
 */
#include "VURIV/Views/FocusableContainerView.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"
#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

namespace VURIV {

using namespace platform;
using QRVKUI::ComponentColor;
using QRVKUI::SelectedColor;

FocusableContainerView::FocusableContainerView()
    : FocusableContainerView(Rect())
{
}

FocusableContainerView::FocusableContainerView(const Rect& frame)
    : LayerControl(frame)
    , m_colors(std::make_shared<MUVComponentColor>())
{
    initialize();
}

FocusableContainerView::FocusableContainerView(const Coder& coder)
    : LayerControl(coder)
    , m_colors(std::make_shared<MUVComponentColor>())
{
    initialize();
    // Runs after initialize so that each decoded value reaches updateUI with the colours already
    // in place; keys that are absent leave the defaults.
    decodeProperties(coder);
}

void FocusableContainerView::decodeProperties(const Coder& coder)
{
    if (auto width = coder.decodeDouble("borderWidth"))
        setBorderWidth(*width);
    if (auto draws = coder.decodeBool("drawsBackground"))
        setDrawsBackground(*draws);
    if (auto shows = coder.decodeBool("showsFocus"))
        setShowsFocus(*shows);
}

// The border keeps the layer's own width (none) until the first property change: updateUI() does
// not run here.
void FocusableContainerView::initialize()
{
    setCornerRadius(UIConstants::componentCornerRadiusRegular);
    setFocusRingType(FocusRingType::none);
    // `stroke` is a copy, so the darker selected colour only counts once it is written back by
    // set.
    auto stroke = m_colors->get(ComponentColor::Key::stroke);
    stroke.selected = QRVKUtils::darker(MUVUtils::MUVColor::secondaryColor(), 0.2);
    m_colors->set(ComponentColor::Key::stroke, stroke);
    if (auto* viewLayer = layer().get())
        viewLayer->setBorderColor(stroke.selected);
}

void FocusableContainerView::setBorderWidth(double width)
{
    m_borderWidth = width;
    updateUI();
}

void FocusableContainerView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    updateUI();
}

void FocusableContainerView::setShowsFocus(bool shows)
{
    m_showsFocus = shows;
    updateUI();
}

void FocusableContainerView::setFocused(bool focused)
{
    // An unchanged value returns early without touching the layer.
    if (m_isFocused == focused)
        return;
    m_isFocused = focused;
    updateUI();
}

void FocusableContainerView::setColors(std::shared_ptr<ComponentColor> colors)
{
    // A null set is ignored, so updateUI always has colours to read.
    if (!colors)
        return;
    m_colors = std::move(colors);
    updateUI();
}

std::shared_ptr<View> FocusableContainerView::focusTarget() const
{
    // Held weakly; once the assigned view is gone, this view answers instead.
    if (auto target = m_focusTarget.lock())
        return target;
    // The cast is needed because the method is const.
    return std::const_pointer_cast<View>(std::static_pointer_cast<const View>(shared_from_this()));
}

void FocusableContainerView::updateUI()
{
    auto* viewLayer = layer().get();
    // The border shows only while both focused and showsFocus: borderWidth 1, focused, showsFocus
    // false gives 0.
    if (viewLayer)
        viewLayer->setBorderWidth(m_isFocused && m_showsFocus ? m_borderWidth : 0);
    // Turning drawsBackground off leaves the last colour set in place.
    if (!m_drawsBackground)
        return;
    const auto background = m_colors->get(ComponentColor::Key::background);
    setBackgroundColor(m_isFocused ? background.selected : background.unselected);
}

} // namespace VURIV
