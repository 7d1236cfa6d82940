#pragma once

#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>

namespace VURIV {

// A rounded, faintly filled layer-backed control that draws a thin border only while it is marked
// as focused; the base of the library's framed text entry. Main thread only.
class BorderedBackgroundView : public QRVKUI::LayerControl {
public:
    BorderedBackgroundView();
    explicit BorderedBackgroundView(const platform::Rect& frame);
    explicit BorderedBackgroundView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.BorderedBackgroundView"; }

    // The library's colour set with the faint component background; writing recolours at once.
    // Overridable, as the framed text entry adds its text colour.
    const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    virtual void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors);
    // True draws the 1-point border, false takes it away.
    bool isFocused() const { return m_isFocused; }
    virtual void setIsFocused(bool focused);

    // The background's unselected colour fills the view; the border is the stroke's selected colour
    // at alpha 0.6.
    virtual void updateColors();

private:
    void initialize();

    std::shared_ptr<QRVKUI::ComponentColor> m_colors;
    bool m_isFocused = false;
};

} // namespace VURIV
