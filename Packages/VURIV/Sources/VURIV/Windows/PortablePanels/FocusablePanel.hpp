#pragma once

#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Color.hpp"

#include <memory>

namespace VURIV {

// The window of a portable panel: no title bar or buttons, a dark rounded box whose one-point border
// shows whether the panel has keyboard focus. Main thread only.
class FocusablePanel : public platform::Panel {
public:
    static std::shared_ptr<FocusablePanel> make(const platform::Rect& contentRect, platform::StyleMask styleMask);
    FocusablePanel(const platform::Rect& contentRect, platform::StyleMask styleMask);

    std::string className() const override { return "VURIV.FocusablePanel"; }

    // Stores the flag and adds or removes the resizable style bit to match.
    virtual void setResizable(bool resizable);
    // The flag last given to setResizable (true at first), whatever the style mask says since.
    bool isResizable() const override { return m_isResizable; }

    // Whether the panel may become key and accepts first responder.
    virtual bool needsKeyFocus() const { return m_needsKeyFocus; }
    virtual void setNeedsKeyFocus(bool needs) { m_needsKeyFocus = needs; }
    // The border colour while focused; shown from the next focus change.
    virtual platform::Color borderActiveColor() const { return m_borderActiveColor; }
    virtual void setBorderActiveColor(const platform::Color& color) { m_borderActiveColor = color; }
    // The border colour while not focused; setting it paints the border with it at once.
    virtual platform::Color borderColor() const { return m_borderColor; }
    virtual void setBorderColor(const platform::Color& color);
    // Every set, even with the same value, redraws the border.
    virtual bool isFocused() const { return m_isFocused; }
    virtual void setFocused(bool focused);

    // Gives the panel its look: borderless, hidden on deactivation, clear background, floating
    // level, movable, a dark rounded content layer. Run by the owner once the window has loaded.
    virtual void updateSkin();

    bool canBecomeKeyWindow() const override { return needsKeyFocus(); }
    bool acceptsFirstResponder() const override { return needsKeyFocus(); }
    void becomeKeyWindow() override;
    void resignKeyWindow() override;

private:
    void updateFocusBorder();

    bool m_isResizable = true;
    bool m_needsKeyFocus = true;
    platform::Color m_borderActiveColor;
    platform::Color m_borderColor;
    bool m_isFocused = false;
};

} // namespace VURIV
