#pragma once

#include "Platform/AppKit/Box.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

namespace VURIV {

// Views that swallow mouse-downs: a click on them reaches no view behind them and never drags a
// window whose background is movable. Mouse-up, dragging and the wheel are handled as by their bases.
// Main thread only.

// A box, for instance the frame of a row of zoom controls.
class MouseBlockBox : public platform::Box {
public:
    using Box::Box;

    std::string className() const override { return "VURIV.MouseBlockBox"; }

    void mouseDown(const platform::Event&) override { }
    bool mouseDownCanMoveWindow() const override { return false; }
};

// A layer-backed view.
class MouseBlockView : public QRVKUI::LayerView {
public:
    using LayerView::LayerView;

    std::string className() const override { return "VURIV.MouseBlockView"; }

    void mouseDown(const platform::Event&) override { }
    bool mouseDownCanMoveWindow() const override { return false; }
};

} // namespace VURIV
