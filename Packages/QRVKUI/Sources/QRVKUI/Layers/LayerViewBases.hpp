#pragma once

#include "Platform/AppKit/Control.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"

#include <optional>

// The layer-backed bases of the layer-drawn controls and views. Every instance is layer-backed from
// its constructor on, keeps its background colour, corner radius and masked corners as its own
// properties and pushes each value to its layer when set, and gives its whole layer tree the backing
// scale factor of the window it moves into. Main thread only.
namespace QRVKUI {

// What the layer-backed bases share: they follow their window's backing scale factor.
class LayerViewModel {
public:
    virtual ~LayerViewModel() = default;
    virtual void viewDidMoveToWindow() = 0;
    // Gives the layer tree the window's backing scale factor; nothing without a layer or a window.
    void updateLayerBackingScaleFactor();
};

// The base of layer-drawn controls.
class LayerControl : public platform::Control, public LayerViewModel {
public:
    LayerControl();
    explicit LayerControl(const platform::Rect& frame);
    // From an interface file: the platform control's properties, then layer-backed as above.
    explicit LayerControl(const platform::Coder& coder);

    std::string className() const override { return "QRVKUI.LayerControl"; }

    virtual std::optional<platform::Color> backgroundColor() const { return m_backgroundColor; }
    // Stores the colour and makes it the layer's background (none clears it).
    virtual void setBackgroundColor(std::optional<platform::Color> color);
    virtual double cornerRadius() const { return m_cornerRadius; }
    // Stores the radius, gives it to the layer and makes the layer clip to its bounds (also for 0).
    virtual void setCornerRadius(double radius);
    // The corners the radius rounds (CornerMask bits); reads empty until assigned.
    virtual unsigned maskedCorners() const { return m_maskedCorners; }
    virtual void setMaskedCorners(unsigned corners);

    bool isEnabled() const override { return platform::Control::isEnabled(); }
    // The base's setter, then alpha 1.0 (enabled) or 0.7 (disabled), then the same state for every
    // direct subview that is a control, in order. Deeper descendants are not visited.
    void setEnabled(bool enabled) override;

    // The base's step, then the window's backing scale factor as contents scale of the layer tree.
    void viewDidMoveToWindow() override;

private:
    void initialize();

    std::optional<platform::Color> m_backgroundColor;
    double m_cornerRadius = 0;
    unsigned m_maskedCorners = 0;
};

// The base of layer-drawn views.
class LayerView : public platform::View, public LayerViewModel {
public:
    LayerView();
    explicit LayerView(const platform::Rect& frame);
    explicit LayerView(const platform::Coder& coder);

    std::string className() const override { return "QRVKUI.LayerView"; }

    virtual bool drawsBackground() const { return m_drawsBackground; }
    // Stores the flag; the layer shows the stored colour while it is true and nothing otherwise.
    virtual void setDrawsBackground(bool draws);
    // The stored colour while drawsBackground is true, otherwise none.
    virtual std::optional<platform::Color> backgroundColor() const;
    // Always stores the colour, then applies it as setDrawsBackground does.
    virtual void setBackgroundColor(std::optional<platform::Color> color);
    virtual double cornerRadius() const { return m_cornerRadius; }
    virtual void setCornerRadius(double radius);
    virtual unsigned maskedCorners() const { return m_maskedCorners; }
    virtual void setMaskedCorners(unsigned corners);

    void viewDidMoveToWindow() override;

private:
    void initialize();
    void applyBackground();

    bool m_drawsBackground = true;
    std::optional<platform::Color> m_backgroundColorStorage;
    double m_cornerRadius = 0;
    unsigned m_maskedCorners = 0;
};

// A layer view whose origin is the top left, y growing downwards.
class FlippedView : public LayerView {
public:
    using LayerView::LayerView;
    std::string className() const override { return "QRVKUI.FlippedView"; }
    bool isFlipped() const override { return true; }
};

// A layer control whose origin is the top left, y growing downwards.
class FlippedControl : public LayerControl {
public:
    using LayerControl::LayerControl;
    std::string className() const override { return "QRVKUI.FlippedControl"; }
    bool isFlipped() const override { return true; }
};

// A layer control that drags its window on mouse-down while allowed.
class MovableWindowView : public LayerControl {
public:
    MovableWindowView();
    explicit MovableWindowView(const platform::Rect& frame);
    explicit MovableWindowView(const platform::Coder& coder);

    std::string className() const override { return "QRVKUI.MovableWindowView"; }

    virtual bool allowsDraggingWindow() const { return m_allowsDraggingWindow; }
    virtual void setAllowsDraggingWindow(bool allows) { m_allowsDraggingWindow = allows; }

    bool mouseDownCanMoveWindow() const override { return m_allowsDraggingWindow; }
    // The base's mouse-down, then a window drag with the same event when allowed.
    void mouseDown(const platform::Event& event) override;

private:
    bool m_allowsDraggingWindow = true;
};

} // namespace QRVKUI
