#pragma once

#include "Platform/AppKit/SplitView.hpp"
#include "Platform/Graphics/Color.hpp"

#include <memory>
#include <optional>

namespace VURIV {

// A split view with a thin one-point divider in the product's dark highlight colour, and helpers to
// place a divider relative to its smallest position and to find a pane. Main thread only.
class MUVSplitView : public platform::SplitView {
public:
    // A 200 × 200 split view.
    explicit MUVSplitView(bool isVertical, std::optional<platform::Color> dividerColor = std::nullopt);
    explicit MUVSplitView(const platform::Rect& frame);
    explicit MUVSplitView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.MUVSplitView"; }

    // Always one point.
    double dividerThickness() const override { return m_dividerThickness; }
    // Always thin; setting it changes nothing.
    platform::SplitViewDividerStyle dividerStyle() const override { return platform::SplitViewDividerStyle::thin; }
    void setDividerStyle(platform::SplitViewDividerStyle) override { }
    platform::Color dividerColor() const override { return m_dividerColor; }

    // The frame's width when the panes sit side by side, its height otherwise.
    double primaryDimension() const;
    // Moves the divider to its smallest possible position plus `position`.
    void setRelativePosition(double position, int dividerIndex);
    // The index of the pane, or none when the view is not a pane.
    std::optional<int> indexOf(const std::shared_ptr<platform::View>& arrangedSubview) const;

private:
    double m_dividerThickness = 1.0;
    platform::Color m_dividerColor;
};

} // namespace VURIV
