/*
 * Implements the frameless floating panel whose one-point border colour follows keyboard focus.
 * becomeKeyWindow and resignKeyWindow set the focus flag, and every setFocused redraws the border
 * in the active or the plain colour. updateSkin removes the title bar, floats the panel and gives
 * its content view a dark rounded layer. The border can appear only once that layer exists.
 */
#include "VURIV/Windows/PortablePanels/FocusablePanel.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Layer.hpp"

namespace VURIV {

using namespace platform;

std::shared_ptr<FocusablePanel> FocusablePanel::make(const Rect& contentRect, StyleMask styleMask)
{
    // As the platform's window and panel makers do: a content view of the content size, and the
    // application knows the window.
    auto panel = std::make_shared<FocusablePanel>(contentRect, styleMask);
    panel->setContentView(std::make_shared<View>(Rect({ 0, 0 }, contentRect.size)));
    Application::shared()->registerWindow(panel);
    return panel;
}

FocusablePanel::FocusablePanel(const Rect& contentRect, StyleMask styleMask)
    : Panel(contentRect, styleMask)
    , m_borderActiveColor(MUVUtils::MUVColor::secondaryColor())
    , m_borderColor(MUVUtils::MUVColor::buttonDarkHighlightColor())
{
    // Its dark grey background needs the dark look for the platform's controls placed in it.
    setAppearance(QRVKUtils::darkAppearance());
}

void FocusablePanel::setResizable(bool resizable)
{
    m_isResizable = resizable;
    auto mask = styleMask();
    const bool hasFlag = mask.contains(StyleMask::resizable);
    // The style mask is rewritten only on a real change; setResizable(true) on a mask that already
    // has the bit returns early, though the flag is still stored.
    if (resizable && !hasFlag)
        mask.rawValue |= StyleMask::resizable;
    else if (!resizable && hasFlag)
        mask.rawValue &= ~StyleMask::resizable;
    else
        return;
    setStyleMask(mask);
}

void FocusablePanel::setBorderColor(const Color& color)
{
    m_borderColor = color;
    // The border is repainted at once only when the content view has a layer; otherwise the colour
    // is just stored and used at the next focus change.
    if (auto view = contentView())
        if (auto layer = view->layer())
            layer->setBorderColor(color);
}

void FocusablePanel::setFocused(bool focused)
{
    m_isFocused = focused;
    updateFocusBorder();
}

void FocusablePanel::updateFocusBorder()
{
    auto view = contentView();
    auto layer = view ? view->layer() : nullptr;
    // Without a layer, which updateSkin turns on, focus changes draw no border.
    if (!layer)
        return;
    layer->setBorderWidth(1.0);
    layer->setBorderColor(isFocused() ? borderActiveColor() : borderColor());
}

void FocusablePanel::becomeKeyWindow()
{
    // The base runs first, then the border switches to the active colour.
    Panel::becomeKeyWindow();
    setFocused(true);
}

void FocusablePanel::resignKeyWindow()
{
    Panel::resignKeyWindow();
    setFocused(false);
}

void FocusablePanel::updateSkin()
{
    auto mask = styleMask();
    // Clears only the titled bit; every other bit, resizable included, stays as it was.
    mask.rawValue &= ~StyleMask::titled;
    setStyleMask(mask);
    setHidesOnDeactivate(true);
    setBackgroundColor(Color::clearColor());
    setLevel(WindowLevel::floating);
    setMovable(true);
    auto view = contentView();
    if (!view)
        return;
    view->setWantsLayer(true);
    if (auto layer = view->layer()) {
        layer->setBackgroundColor(Color::sRGB(22.0 / 255.0, 22.0 / 255.0, 22.0 / 255.0, 1.0));
        layer->setCornerRadius(UIConstants::componentCornerRadiusLarge);
    }
    // Without the titled style the window has no standard buttons to hide: the surface is frameless.
}

} // namespace VURIV
