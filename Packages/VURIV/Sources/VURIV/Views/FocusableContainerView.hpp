#pragma once

#include "QRVKUI/Colors/ComponentColor.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <memory>

namespace VURIV {

// A layer-drawn container that shows whether it is focused by a border and, optionally, by its
// background colour. Its owner decides when it is focused by setting `isFocused`; becoming or
// resigning first responder does not change it. Main thread only.
class FocusableContainerView : public QRVKUI::LayerControl {
public:
    FocusableContainerView();
    explicit FocusableContainerView(const platform::Rect& frame);
    // From an interface file: the control's properties, then the optional "borderWidth",
    // "drawsBackground" and "showsFocus" (each applied as its setter does).
    explicit FocusableContainerView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.FocusableContainerView"; }

    // Width of the focus border (1 at first).
    virtual double borderWidth() const { return m_borderWidth; }
    virtual void setBorderWidth(double width);
    // Whether the background follows the focus (false at first).
    virtual bool drawsBackground() const { return m_drawsBackground; }
    virtual void setDrawsBackground(bool draws);
    // Whether the border shows while focused (true at first).
    virtual bool showsFocus() const { return m_showsFocus; }
    virtual void setShowsFocus(bool shows);
    // Set by the owner; the look changes only when the value does.
    virtual bool isFocused() const { return m_isFocused; }
    virtual void setFocused(bool focused);
    // The background colours used while `drawsBackground`; the border colour is taken once, at
    // construction, from the set made then.
    virtual const std::shared_ptr<QRVKUI::ComponentColor>& colors() const { return m_colors; }
    virtual void setColors(std::shared_ptr<QRVKUI::ComponentColor> colors);
    // The view focus stands for: the one assigned while it lives, else this view. Only kept here.
    virtual std::shared_ptr<platform::View> focusTarget() const;
    virtual void setFocusTarget(const std::shared_ptr<platform::View>& view) { m_focusTarget = view; }

private:
    void initialize();
    void updateUI();
    void decodeProperties(const platform::Coder& coder);

    double m_borderWidth = 1.0;
    bool m_drawsBackground = false;
    bool m_showsFocus = true;
    bool m_isFocused = false;
    std::shared_ptr<QRVKUI::ComponentColor> m_colors;
    std::weak_ptr<platform::View> m_focusTarget;
};

} // namespace VURIV
